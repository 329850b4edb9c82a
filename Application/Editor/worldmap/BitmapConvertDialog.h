#pragma once
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/EditConfig.h"
#include "lists/CtrlList.h"
#include "worldmap/BitmapConvert.h"

#include <string>
#include <vector>

constexpr uint16_t IDD_BMP_CONVERT = 188;
constexpr uint16_t IDM_BMP_CONVERT = 40061;

// "ビットマップ変換ツール": converts a list of 256-colour BMP files into the project's
// colours; files come from the open-file dialog or are dropped on the dialog.
class cDlgBmpConvert : public cBoundDialog {
public:
    cDlgBmpConvert(QWidget* parent, cWindowRegistry* registry, cEditConfig& config, const ColourTable& mainTable,
                   const ColourTable& secondTable);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    void UpdateEnables();
    // Shows the file list after names were added to it.
    void FillList();
    void AddFiles();
    void AddDropped(const std::vector<std::string>& linuxPaths);
    void BrowseOutput();
    // Converts every listed file; false with an empty list.
    bool ConvertAll();

    CheckedVector<std::string> m_Files;
    cCtrlEntry<cCtrlList<std::string>, ListBind<std::string>> m_cgFiles;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override { UpdateEnables(); }

private:
    BitmapConvertSettings Settings() const;

    cEditConfig& m_Config;
    const ColourTable& m_Main;
    const ColourTable& m_Second;
    bool m_bRunning = false;
    cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_cgUseTrans, m_cgReplaceLine, m_cgSame;
    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgTransIndex, m_cgLineIn, m_cgLineOut;
    cCtrlEntry<cTextEdit, TextBind> m_cgFolder;
};

// The control ids the enabling rule turns on and off, with their state.
struct BmpConvertEnables {
    bool transIndex, lineColours, folder;
};
BmpConvertEnables BitmapConvertEnables(const cEditConfig& config);

// Runs the tool modally over the main window.
void RunBitmapConvertTool(EditorContext& context);

// Enters the window's control tables (done before it opens).
void RegisterBitmapConvertTemplate();
