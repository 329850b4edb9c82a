#pragma once
#include "Ctrl.h"
#include "Dialog.h"
#include "app/BootSettings.h"

#include <cstdint>
#include <string>

// Dialog numbers of the game program.
constexpr uint16_t IDD_NAME_ENTRY = 102;
constexpr uint16_t IDD_START = 103;

// Radio button bound to a 32-bit value: checked while the value equals its own.
class cGameRadioButton : public cCtrl {
public:
    cGameRadioButton(int32_t* value, int32_t own) : cCtrl(6), m_pValue(value), m_nOwn(own) {}
    void DataToCtrl() override;
    void CtrlToData() override;
    int32_t* m_pValue;
    int32_t m_nOwn;
};

// Check box bound to a 32-bit flag.
class cGameCheckBox : public cCtrl {
public:
    explicit cGameCheckBox(int32_t* value) : cCtrl(5), m_pValue(value) {}
    void DataToCtrl() override;
    void CtrlToData() override;
    int32_t* m_pValue;
};

// A text addressed by its id only.
class cGameText : public cCtrl {
public:
    cGameText() : cCtrl(0) {}
};

// A game dialog whose button 1000 accepts and 1001 stops (result 0).
class cGameDialog : public cDialog {
public:
    using cDialog::cDialog;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // Takes the controls' values; answers the dialog's result.
    virtual int32_t Accept() = 0;
};

// Asks once, before the drawing layer starts, whether to draw with Direct3D or DirectDraw.
class StartDialog : public cGameDialog {
public:
    // `mainLeft`/`mainTop`: the main window's position; the dialog is centred on its
    // 640 x 480 client area. Start saves `boot` to "user_data\Boot.dat".
    StartDialog(cWindowRegistry* registry, BootSettings* boot, const std::string& title, int32_t english,
                int32_t mainLeft, int32_t mainTop);
    void OnInitDialog() override;
    int32_t Accept() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    BootSettings* m_pBoot;
    std::string m_strTitle;
    int32_t m_bEnglish;
    cGameRadioButton m_Direct3D;
    cGameRadioButton m_DirectDraw;
    cGameCheckBox m_DontAsk;
    cGameText m_Note;
};

// Asks for the name (up to three characters) under which results enter the rankings.
class NameEntryDialog : public cGameDialog {
public:
    // `name`: the bound string (null: an empty box that stores nothing). `windowed`: the
    // dialog is placed relative to the main window at (`mainLeft`, `mainTop`).
    NameEntryDialog(cWindowRegistry* registry, std::string* name, int32_t english, int32_t windowed,
                    int32_t mainLeft, int32_t mainTop);
    void OnInitDialog() override;
    int32_t Accept() override;

    std::string* m_pName;
    int32_t m_bEnglish;
    cCtrlText m_Field;
};

// The two templates, registered once.
void RegisterGameDialogTemplates();
