#pragma once
#include "commands/CommandDialogs.h"
#include "commands/CommandRulesMore.h"
#include "data/GValInfo.h"
#include "data/Item.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// What the dialogs of the kinds "メッセージ" to "コードの実行" read of the project beside
// CommandEnv: the variable names (renamed in place), the item palettes, the music player,
// the graphic cell picker and whether a character data window is current.
struct CommandProjectEnv {
    GValInfoList* commonVariables = nullptr;
    GValInfoList* stageVariables = nullptr;
    const char* commonVariableFile = "data\\GValInfo.dat";
    const CheckedVector<cEdItem>* commonItems = nullptr;
    const CheckedVector<cEdItem>* stageItems = nullptr;
    // Plays a music file once set (false when it could not be played); stops it.
    std::function<bool(const std::string& path)> playMusic;
    std::function<void()> stopMusic;
    // The cell picker of a graphic kind: 1 with the cell written, else 0.
    std::function<int32_t(int16_t* cell, int32_t graphicKind, cDialog* parent, cCtrl* opener)> pickCell;
    // True while a character data window is current, or an item window while the flows of
    // its flow-change command are edited.
    std::function<bool()> charaWindowCurrent;
    // True while a common palette entry is edited (the item source offers the common palette only).
    std::function<bool()> editingCommonEntry;
};
CommandProjectEnv& CommandProjectEnvironment();

// Registers the templates of these dialogs (once).
void RegisterMoreCommandTemplates();

// Shared by the dialogs below: parameter bindings, the text, slider and button controls,
// the variable name lists and their renaming, the rules applied to the controls and a
// preview drawn after every handled message.
class cDlgCmdMore : public cDlgCmd {
public:
    cDlgCmdMore(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                cWindowRegistry* registry, cCtrl* owner);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // The selected value of a bound combo box or the state of a bound check box; 0 for none.
    int32_t ComboValue(uint16_t id);
    int32_t CheckValue(uint16_t id);
    // "_": renames the variable chosen in the combo from the list (0 common, 1 stage) and
    // replaces the rows; false when nothing was renamed. With `saveCommon` the common
    // names are written at once (a failure is reported).
    bool RenameVariable(uint16_t comboId, int32_t list, std::vector<std::string>& rows, bool saveCommon);
    void Apply(const CtrlRule& rule);

    int32_t m_nKind;
    int16_t m_wCommonVar = 1, m_wStageVar = 1;
    std::vector<std::string> m_CommonRows, m_StageRows;
    cCtrlEntryVector<cTextEdit, TextBind> m_TextEdits;
    cCtrlEntryVector<cCtrlSlider, SliderBind> m_Sliders;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks32;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_Buttons;
    // Set once the controls of these vectors are attached; updates wait for it.
    bool m_bAttached = false;

protected:
    virtual void DrawPreview() {}
    // "OK" of the dialogs with "一時停止": reads the controls back, the pause parameter
    // decides the parallel flag, closes with 1.
    void OkWithPause(size_t pauseIndex);
    int32_t* P(size_t index) { return &m_Cmd.m_params[index]; }
    void ParamValue(uint16_t id, size_t index, int32_t minimum, int32_t maximum, uint16_t spin);
    void ParamCheck(uint16_t id, size_t index);
    void ParamCombo(uint16_t id, size_t index, const char* const* items, int32_t first = 0);
    void ParamRows(uint16_t id, size_t index, const std::vector<std::string>* rows, int32_t first = 0);
    void Button(uint16_t id);
    // The effect, "実行タイプ" and "ループ実行" of the character and screen effects.
    void BindEffectRun(uint16_t effectCombo, const std::vector<std::string>& rows);
    // The two variable combos and their rename buttons of the message and code dialogs.
    void BindVariableCombos(uint16_t commonCombo, uint16_t stageCombo);
    void FillVariableRows(std::vector<std::string>& rows, int32_t list);
};

// The constructor every dialog below has: the arguments of cDlgCmd.
#define PELLICOR_CMD_CTOR(name)                                                                               \
    name(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,      \
         cCtrl* owner)

class cDlgCmdMessage : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdMessage);
    void UpdateCtrls() override;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

class cDlgCmdWarp : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdWarp);
    void UpdateCtrls() override;
};

class cDlgCmdSetTarget : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdSetTarget);
    void UpdateCtrls() override;
};

class cDlgCmdStatus : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdStatus);
    void OnInitDialog() override;
    void UpdateCtrls() override;
    void UpdateStatusChoice(uint16_t id);
    StatusOpInputs Inputs();

    std::vector<std::string> m_CharaStatuses, m_SystemStatuses, m_CharaVars, m_LeftRows, m_RightRows;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    void ShowVariableRows(uint16_t comboId, std::vector<std::string>& rows, StatusVarRows kind);
    void ShowStatusRows(uint16_t comboId, int32_t subject);
};

class cDlgCmdStatus2 : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdStatus2);
    void OnInitDialog() override;
    void UpdateCtrls() override;
    void UpdateOptions();

    std::vector<std::string> m_States, m_Options;

protected:
    void OnCtrlChanged(uint16_t id) override;
};

class cDlgCmdGetItem : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdGetItem);
    void OnInitDialog() override;
    void UpdateCtrls() override;

    std::vector<std::string> m_Items;
};

class cDlgCmdChangeGraphic : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdChangeGraphic);
    void UpdateCtrls() override;
    // The preview as drawn last (32 x 32).
    QImage m_Preview;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void DrawPreview() override;
};

class cDlgCmdChangeAnimeSet : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdChangeAnimeSet);
    std::vector<std::string> m_Rows;
};

class cDlgCmdAnime : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdAnime);
    std::vector<std::string> m_Rows;
};

class cDlgCmdEffect : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdEffect);
    void UpdateCtrls() override;
    std::vector<std::string> m_Rows;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

class cDlgCmdCharaEffect : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdCharaEffect);
    std::vector<std::string> m_Rows;
};

class cDlgCmdScrEffect : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdScrEffect);
    std::vector<std::string> m_Rows;
};

class cDlgCmdPicture : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdPicture);
    void UpdateCtrls() override;
    std::vector<std::string> m_Rows;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

class cDlgCmdScreenColor : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdScreenColor);
    void UpdateCtrls() override;
    // The swatch's colour as drawn last (0xRRGGBB).
    uint32_t m_nSwatch = 0;

protected:
    void DrawPreview() override;
};

class cDlgCmdChangeBack : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdChangeBack);
};

class cDlgCmdSound : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdSound);
    std::vector<std::string> m_Rows;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Music started with "再生" stops whenever the dialog closes.
class cDlgCmdBgm : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdBgm);
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    std::vector<std::string> m_Rows;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// "OK" stores the statement only when the editor's code check accepts it.
class cDlgCmdCode : public cDlgCmdMore {
public:
    PELLICOR_CMD_CTOR(cDlgCmdCode);

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

#undef PELLICOR_CMD_CTOR
