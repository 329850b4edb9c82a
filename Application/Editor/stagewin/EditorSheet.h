#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/SheetButtons.h"

#include <functional>
#include <string>

// A modeless sheet opened from the main window: the other windows are hidden and
// disabled while it is open; OK and Apply run Apply, OK then closes, Cancel closes.
class cEditorSheet : public cPropSheet {
public:
    // `closed` runs when the sheet goes, after the other windows were enabled again; it
    // shows those that belong on screen (without it, every registered window is shown).
    cEditorSheet(QWidget* parent, cWindowRegistry* registry, std::function<void()> closed);
    ~cEditorSheet() override;

    // False when the data could not be written (the sheet stays open).
    virtual bool Apply() = 0;
    void OnOk();
    void OnCancel();
    void OnApply();
    bool ApplyEnabled() const;

protected:
    // After the pages were added: the window, its caption (UTF-8) and the buttons.
    void Finish(const char* caption);

private:
    std::function<void()> m_Closed;
    cSheetButtons m_Buttons;
};

// Hides and disables the registered windows before a sheet opens.
void HideRegisteredWindows(cWindowRegistry* registry);
