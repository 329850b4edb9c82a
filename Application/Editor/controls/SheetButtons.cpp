/*
 * Adds a row of buttons to a property sheet's window and makes this object the window's message
 * target. Build needs the window to exist already; afterwards a PSM_CHANGED message arrives in
 * ReceiveMessage, which turns Apply on. Turning it off again is left to callers of
 * SetApplyEnabled.
 */
#include "controls/SheetButtons.h"

#include "Dialog.h"
#include "controls/BoundDialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

void cSheetButtons::Build(cPropSheet& sheet, std::function<void()> ok, std::function<void()> cancel,
                          std::function<void()> apply)
{
    if (!sheet.m_hSheetWnd)
        return;
    sheet_ = sheet.m_hSheetWnd;
    SetMessageTarget(sheet_, this);
    auto* buttons = new QDialogButtonBox(sheet_);
    buttons->setContentsMargins(6, 6, 6, 6);  // the sheet's layout has none
    QPushButton* okButton = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancelButton =
        buttons->addButton(SjisToQString("\xB7\xAC\xDD\xBE\xD9"), QDialogButtonBox::RejectRole);  // ｷｬﾝｾﾙ
    apply_ = buttons->addButton(SjisToQString("\x93K\x97p"), QDialogButtonBox::ApplyRole);        // 適用
    okButton->setObjectName("1");
    cancelButton->setObjectName("2");
    apply_->setObjectName("12321");
    okButton->setAutoDefault(false);
    apply_->setEnabled(false);
    // The connections own the callbacks but have no context object, so whatever these capture must
    // stay valid while the buttons can be clicked.
    QObject::connect(okButton, &QPushButton::clicked, std::move(ok));
    QObject::connect(cancelButton, &QPushButton::clicked, std::move(cancel));
    QObject::connect(apply_, &QPushButton::clicked, std::move(apply));
    // Without a box layout the row is still a child of the window, but nothing positions it.
    if (auto* layout = qobject_cast<QBoxLayout*>(sheet_->layout()))
        layout->addWidget(buttons);
    // Shown now, not at the next turn of the event loop: the fit counts the row.
    buttons->show();
    sheet.FitOnScreen();
}

void cSheetButtons::Detach()
{
    // The QPointer reads null once the window is destroyed, so a late or repeated Detach does
    // nothing.
    if (sheet_)
        SetMessageTarget(sheet_, nullptr);
    sheet_ = nullptr;
}

LRESULT cSheetButtons::ReceiveMessage(HWND, uint32_t message, WPARAM, LPARAM)
{
    if (message == PSM_CHANGED)
        SetApplyEnabled(true);
    return 0;
}

bool cSheetButtons::ApplyEnabled() const
{
    return apply_ && apply_->isEnabled();
}

void cSheetButtons::SetApplyEnabled(bool enabled)
{
    if (apply_)
        apply_->setEnabled(enabled);
}
