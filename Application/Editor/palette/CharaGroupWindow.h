#pragma once
#include "Dialog.h"
#include "data/EditConfig.h"
#include "data/Stage.h"
#include "palette/PaletteRules.h"

#include <array>
#include <cstdint>
#include <functional>

constexpr uint16_t IDD_CHARA_GROUP = 271;
// Without a stored placement the window opens this far above the main window's top.
constexpr int32_t kGroupWindowRise = 80;

// "キャラのグループ情報": which group numbers the placed characters use. It edits nothing.
class cDlgCharaGroup : public cDialog {
public:
    cDlgCharaGroup(cWindowRegistry* registry, cStage& stage, cEditConfig& config,
                   std::function<void(uint32_t, WPARAM, LPARAM)> sendToMain, int32_t mainLeft, int32_t mainTop);

    void OnInitDialog() override;
    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Shows the stage's groups again.
    void Refresh();
    bool IsChecked(int32_t group) const;

    std::array<uint8_t, kCharaGroupCount> m_Flags{};
    int32_t m_bInitialized = 0;

private:
    cStage& m_Stage;
    cEditConfig& m_Config;
    std::function<void(uint32_t, WPARAM, LPARAM)> m_SendToMain;
};

// Enters the window's control tables (done before it opens).
void RegisterGroupTemplate();
