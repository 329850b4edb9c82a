#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The controls of `window` that it shows (its own, not those inside them), with a size.
inline std::vector<QWidget*> ShownControls(QWidget* window)
{
    std::vector<QWidget*> shown;
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisibleTo(window) && !control->size().isEmpty())
            shown.push_back(control);
    return shown;
}

// The text a label, check box or radio button shows; empty for other controls.
inline QString ShownText(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->pixmap().isNull() ? label->text() : QString();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return static_cast<const QAbstractButton*>(control)->text();
    return QString();
}

// The height a control needs to show its text whole: a wrapped text's lines; a check box's
// or radio button's box beside its lines (the frame of its focus may go).
inline int HeightOfText(const QWidget* control)
{
    if (control->hasHeightForWidth())
        return control->heightForWidth(control->width());
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return std::max(control->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, control),
                        control->fontMetrics().size(Qt::TextShowMnemonic, button->text()).height());
    return control->sizeHint().height();
}

// Every shown label, check box and radio button of `window` shows its whole text (a long
// one wrapped where it wraps, its lines within its height), and no shown control lies over
// another (a group box frames others) or past the window's edge.
inline void ExpectTextsWholeAndApart(QWidget* window, const std::string& where)
{
    const std::vector<QWidget*> shown = ShownControls(window);
    const auto name = [&](const QWidget* control) {
        const QRect r = control->geometry();
        return where + ": " + control->objectName().toStdString() + " \"" + ShownText(control).toStdString() + "\" at " +
               std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (QWidget* control : shown) {
        EXPECT_TRUE(window->rect().contains(control->geometry())) << name(control) << " past the edge";
        if (ShownText(control).isEmpty())
            continue;
        auto* label = qobject_cast<QLabel*>(control);
        EXPECT_LE(HeightOfText(control), control->height()) << name(control);
        if (!label || !label->wordWrap()) {
            EXPECT_LE(control->sizeHint().width(), control->width()) << name(control);
        }
    }
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            if (!qobject_cast<QGroupBox*>(shown[a]) && !qobject_cast<QGroupBox*>(shown[b])) {
                EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
                    << name(shown[a]) << " over " << name(shown[b]);
            }
}
