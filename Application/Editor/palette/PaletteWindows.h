#pragma once
#include "app/EditorWindows.h"
#include "palette/CharaGroupWindow.h"
#include "palette/PaletteWindow.h"

#include <functional>
#include <memory>

// The six palette windows as one family of the main window: made on the first idle
// tick, shown by the current layer, repainted every tick, dropped with the main window
// when a stage is opened, closed or replaced.
class cPaletteWindows : public IEditorWindow, public IPaletteHost {
public:
    cPaletteWindows();
    ~cPaletteWindows() override;

    // The right double click on a placed block (the main window's command 49001).
    bool Handles(uint16_t command) const override;
    void OnCommand(uint16_t command, EditorContext& context) override;
    void OnIdle(EditorContext& context) override;
    void OnMainWindowCreated(EditorContext& context) override { Create(context); }
    void OnMainWindowDestroyed(EditorContext& context) override { Destroy(); }
    // -1 shows the current layer's windows again, -2 hides them all.
    void OnLayerChanged(EditorContext& context, int32_t layer) override;
    void OnRedrawPalettes(EditorContext& context) override { RepaintAll(); }

    // IPaletteHost
    void SendToMain(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void RedrawMain() override;
    cDlgPlt* PaletteWindow(int32_t palette, int32_t kind) override;
    void OpenDefinition(cDlgPlt& window) override;
    QRect MainWindowRect() override;

    void Create(EditorContext& context);
    // Opens the definition window of an object placed on the stage (right double click);
    // false when that kind has no window.
    bool EditPlaced(int32_t layer, int32_t cellIndex);
    // Opens the definition window of the project's default definition of a kind (the
    // project options' buttons); false when that kind has no window.
    bool EditDefault(int32_t kind);
    // After a definition window closed (cMainWindow::OnBlockEdited and its siblings).
    void OnDefinitionClosed(int32_t kind);
    void Destroy();
    // Shows the two windows of the layer (kept hidden while their placement says so).
    void ShowLayer(int32_t layer);
    void RepaintAll();
    bool Created() const { return m_bCreated; }
    PaletteProject* Project() { return m_pProject.get(); }
    cDlgCharaGroup* GroupWindow() { return m_pGroup.get(); }

private:
    EditorContext* m_pContext = nullptr;
    std::unique_ptr<PaletteProject> m_pProject;
    DialogPtr<cDlgPlt> m_Windows[2][3];
    DialogPtr<cDlgCharaGroup> m_pGroup;
    bool m_bCreated = false;
    int32_t m_nShownLayer = -1;
};

// Opens the definition window of a kind for the edit context that a palette window has
// just set; each definition window library fills its kind.
using DefinitionOpener = std::function<void(cDlgPlt& window, PaletteProject& project)>;
DefinitionOpener& DefinitionOpenerOf(int32_t kind);

// The family as registered (null before).
cPaletteWindows* PaletteWindowFamily();

void RegisterPaletteWindows(cEditorWindows& windows);
