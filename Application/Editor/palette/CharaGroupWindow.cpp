/*
 * Shows a grid of numbered boxes, one per character group, each checked while a placed character
 * uses that group. Refresh computes the flags from the stage's character cells and copies them to
 * the boxes; it runs once when the dialog opens and again after each paint message. Seven commands
 * and the space key are passed to the main window through a callback, and the window's position is
 * stored in the editor configuration when it is destroyed.
 */
#include "palette/CharaGroupWindow.h"

#include "app/EditorStartup.h"
#include "palette/PaletteWindow.h"

#include <QAbstractButton>

#include <string>

void RegisterGroupTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_CHARA_GROUP;
    dialog.caption = "\x83L\x83\x83\x83\x89\x82\xCC\x83O\x83\x8B\x81\x5B\x83v\x8F\xEE\x95\xF1";  // キャラのグループ情報
    dialog.width = 30 * 22 + 8;
    dialog.height = 2 * 22 + 8;
    // Thirty boxes fill a row, so group 31 sits in column 1 of row 1, at x = 26, y = 26.
    for (int32_t group = 0; group < kCharaGroupCount; ++group)
        dialog.controls.push_back(ControlTemplate{CharaGroupBoxId(group), CtrlType::Button, 4 + (group % 30) * 22,
                                                  4 + (group / 30) * 22, 22, 22, "", WS_VISIBLE});
    RegisterDialogTemplate(dialog);
}

cDlgCharaGroup::cDlgCharaGroup(cWindowRegistry* registry, cStage& stage, cEditConfig& config,
                               std::function<void(uint32_t, WPARAM, LPARAM)> sendToMain, int32_t mainLeft,
                               int32_t mainTop)
    : cDialog((RegisterGroupTemplate(), RegisterPaletteResources(), IDD_CHARA_GROUP), nullptr, 1, registry),
      m_Stage(stage), m_Config(config), m_SendToMain(std::move(sendToMain))
{
    const cWindowPlacement& place = m_Config.m_Placements[cEditConfig::kGroupWindow];
    m_nReqX = place.m_bValid ? place.m_nX : mainLeft + 8;
    m_nReqY = place.m_bValid ? place.m_nY : mainTop - kGroupWindowRise;
}

void cDlgCharaGroup::OnInitDialog()
{
    cDialog::OnInitDialog();
    AddAccelerator(m_hWnd, IDA_MAIN);
    for (int32_t group = 0; group < kCharaGroupCount; ++group)
        if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(m_hWnd, CharaGroupBoxId(group)))) {
            box->setText(QString::number(group));
            box->setCheckable(true);
            // Clicks never change a box: the refresh alone sets them.
            QObject::connect(box, &QAbstractButton::clicked, box, [this, group, box] {
                // Qt has already toggled a checkable button when clicked arrives, so the flag is
                // written back over the toggle.
                box->setChecked(m_Flags[static_cast<size_t>(group)] != 0);
            });
        }
    m_bInitialized = 1;
    Refresh();
}

void cDlgCharaGroup::Refresh()
{
    // The flags are computed before the window test, so they are current even while no window
    // exists.
    m_Flags = CharaGroupFlags(m_Stage.CharaCells());
    if (!m_hWnd)
        return;
    for (int32_t group = 0; group < kCharaGroupCount; ++group)
        if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(m_hWnd, CharaGroupBoxId(group))))
            box->setChecked(m_Flags[static_cast<size_t>(group)] != 0);
}

bool cDlgCharaGroup::IsChecked(int32_t group) const
{
    auto* box = m_hWnd ? qobject_cast<QAbstractButton*>(GetDlgItem(m_hWnd, CharaGroupBoxId(group))) : nullptr;
    return box && box->isChecked();
}

void cDlgCharaGroup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    cDialog::OnCommand(wParam, lParam);
    switch (LoWord(wParam)) {
    case 40003:
    case 40004:
    case 40005:
    case 40006:
    case 40010:
    case 40011:
    case 40133:
        if (m_SendToMain)
            m_SendToMain(WM_COMMAND, MakeWParam(LoWord(wParam), 0), 0);
        break;
    default: break;
    }
}

LRESULT cDlgCharaGroup::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 1;  // the main window shows and hides it
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        if (m_SendToMain)
            m_SendToMain(WM_KEYDOWN, VK_SPACE, lParam);
        return 1;
    }
    // The geometry is read before the base class handles the message, while m_hWnd can still be
    // asked for it.
    if (message == WM_DESTROY && m_hWnd) {
        m_Config.m_Placements[cEditConfig::kGroupWindow].Set(m_hWnd->x(), m_hWnd->y(), m_hWnd->width(),
                                                             m_hWnd->height());
        SaveEditConfig(m_Config);
    }
    LRESULT result = cDialog::DialogProc(window, message, wParam, lParam);
    // setChecked does nothing when the state is unchanged, so refreshing on paint does not keep
    // causing new paints.
    if (message == WM_PAINT && m_bInitialized)
        Refresh();
    return result;
}
