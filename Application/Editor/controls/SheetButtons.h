#pragma once
#include "PropSheet.h"
#include "QtWin.h"

#include <QPointer>

#include <functional>

class QPushButton;

// The OK, Cancel and Apply buttons under a sheet's tabs (objectNames "1", "2" and
// "12321"). Apply stays off until a page sends PSM_CHANGED to the sheet.
class cSheetButtons : public cMessageTarget {
public:
    ~cSheetButtons() override { Detach(); }
    // Builds the buttons into the sheet's window, takes its messages and fits the window
    // on the screen again (cPropSheet::FitOnScreen).
    void Build(cPropSheet& sheet, std::function<void()> ok, std::function<void()> cancel,
               std::function<void()> apply);
    // The sheet's messages go nowhere again (before its window goes).
    void Detach();
    LRESULT ReceiveMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool ApplyEnabled() const;
    void SetApplyEnabled(bool enabled);

private:
    QPointer<QWidget> sheet_;  // the window may outlive the sheet, or go first
    QPushButton* apply_ = nullptr;
};
