#pragma once
#include "commands/CommandDialogs.h"

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

class cBitmap;

// What the shot dialog asks of the editor beyond the database: the graphic cell picker
// (IDOK with the picked cell) and the shot sheet its preview copies from.
struct ObjectCommandEnv {
    std::function<int32_t(int16_t* cell, int32_t sheet, cDialog* parent, cCtrl* opener)> pickCell;
    std::function<const cBitmap*()> shotSheet;
};
ObjectCommandEnv& ObjectCommandEnvironment();

// Base of the shot, sword, summon, flow operation, stage clear and game wait dialogs:
// new-command defaults, the enabling table of the template, the formation parameters.
class cDlgCmdObject : public cDlgCmd {
public:
    cDlgCmdObject(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                  cCtrl* owner);
    void OnInitDialog() override;
    void UpdateCtrls() override;
    // Labels, ranges and enabling of the three formation parameters; a formation changed
    // while the dialog is open gives them their defaults.
    virtual void UpdateFormation();
    // The stored value a check box or combo box shows now; -1 for an id it lacks.
    int32_t CtrlValue(uint16_t id);
    cCtrlEditVal<int8_t>* Value8(uint16_t id);

    uint16_t m_nDialogId;
    int8_t m_cLastFormation = -1;
    cCtrlEntryVector<cCtrlEditVal<int8_t>, EditValBind<int8_t>> m_Values8;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks32;
    std::vector<std::string> m_EffectNames, m_DefNames, m_SwordTypeNames;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
    void AttachMoreCtrls() override;
    // Runs after the base initialisation (the dialog's own updates).
    virtual void AfterInit() {}
    void BindValue8(uint16_t id, int8_t* field, int8_t minimum, int8_t maximum, uint16_t spin);
    // The formation group shared by shots and summons.
    void BindFormation();
    void BindAnimeSound();
    // The rows of a definition combo from a palette's list of one kind (0 blocks,
    // 1 characters, 2 items); palette 0 common, 1 stage.
    void RefillDefinitions(uint16_t comboId, int32_t palette, int32_t kind);
    void SetParamLabels(const uint16_t labels[3], const uint16_t edits[3], int8_t* last, int32_t choice,
                        const ParamDescriptor& (*descriptor)(int32_t, int32_t));
};

// "ショット".
class cDlgCmdShot : public cDlgCmdObject {
public:
    cDlgCmdShot(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                cCtrl* owner);
    void UpdateFormation() override;
    void UpdateMoveType();
    void OnPaint() override;
    // The preview of the graphic number shown in 1036 (held to its range first).
    void DrawGraphic(uint16_t pictureId);

    int8_t m_cLastMoveType = -1;

protected:
    void AfterInit() override;
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
};

// "ソード": the run time follows the sword type.
class cDlgCmdSword : public cDlgCmdObject {
public:
    cDlgCmdSword(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                 cCtrl* owner);
    void UpdateSwordTime();

protected:
    void AfterInit() override { UpdateSwordTime(); }
    void OnCtrlChanged(uint16_t id) override;
};

// The three summons, told apart by the kind.
class cDlgCmdSummon : public cDlgCmdObject {
public:
    cDlgCmdSummon(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                  cWindowRegistry* registry, cCtrl* owner);
    void UpdateCtrls() override;

    int32_t m_nKind;
};

#define PELLICOR_SUMMON_DIALOG(name, kind)                                                                    \
    class name : public cDlgCmdSummon {                                                                       \
    public:                                                                                                   \
        name(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,   \
             cCtrl* owner)                                                                                    \
            : cDlgCmdSummon(kind, dialogId, parent, target, registry, owner)                                  \
        {                                                                                                     \
        }                                                                                                     \
    };
PELLICOR_SUMMON_DIALOG(cDlgCmdSummonBlock, CMD_SUMMON_BLOCK)
PELLICOR_SUMMON_DIALOG(cDlgCmdSummonChara, CMD_SUMMON_CHARA)
PELLICOR_SUMMON_DIALOG(cDlgCmdSummonItem, CMD_SUMMON_ITEM)
#undef PELLICOR_SUMMON_DIALOG

// "フローの操作", "ステージクリア" and "ゲームウエイト": parameters only.
class cDlgCmdFlowControl : public cDlgCmdObject {
public:
    cDlgCmdFlowControl(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                       cWindowRegistry* registry, cCtrl* owner);
};
class cDlgCmdStageClear : public cDlgCmdObject {
public:
    cDlgCmdStageClear(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                      cCtrl* owner);
};
class cDlgCmdGameWait : public cDlgCmdObject {
public:
    cDlgCmdGameWait(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                    cCtrl* owner);
};

template <typename T>
cDlgCmd* MakeObjectCommandDialog(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                 cWindowRegistry* registry, cCtrl* owner)
{
    return new (std::nothrow) T(dialogId, parent, target, registry, owner);
}

// Enters the window's control tables (done before it opens).
void RegisterObjectCommandTemplates();
