/*
 * Runs the palette windows on a complete set of editor globals and checks which windows a layer
 * shows and how an edit flows back. A command or EditDefault opens a data window, the test changes
 * a field and confirms, and then the data, the modified flags and the undo steps are compared. The
 * context has to be filled and OnMainWindowCreated called before anything else, and visibility is
 * worked out again only when OnLayerChanged is called.
 */
#include "app/ProjectLoad.h"
#include "data/EditorGlobals.h"
#include "framework/MessageBox.h"
#include "palette/BlockDataWindow.h"
#include "palette/CharaDataWindow.h"
#include "palette/ItemDataWindow.h"
#include "palette/PaletteWindows.h"
#include "qt/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

// An empty type for the template parameter of EditorGlobals; the tests reach their windows through
// cPaletteWindows and the window holders.
struct NoWindows {};

class PaletteFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        g.stage.Reset();
        g.stage.m_nUndoCount = 4;
        g.stageEditState.InitUndo(g.stage);
        // Has to be set before the family is created, as palettes are shown only while a stage is
        // open.
        g.stageEditState.m_bStageOpen = 1;
        g.commonPalette.Reset();
        g.stage.m_PaletteBlocks.resize(3);
        g.stage.BlockCells().Edit(5).m_wGraphic = 2;
        g.stage.BlockCells().Edit(5).m_strName = "placed";
        context.project = &project;
        context.registry = &registry;
        context.redrawStage = [this] { ++redraws; };
        family.OnMainWindowCreated(context);
    }
    // Runs while globals, context and registry are still alive, as the family's windows work on
    // them.
    void TearDown() override { family.OnMainWindowDestroyed(context); }

    EditorGlobals<NoWindows> g;
    // Built from `g`, so it must stay declared after it.
    EditorProject project = EditorProject::Of(g);
    cWindowRegistry registry;
    EditorContext context;
    cPaletteWindows family;
    ScriptedMessageBoxes boxes;
    int redraws = 0;
};

TEST_F(PaletteFamily, LayersShowTheirTwoWindowsAndTheGroupWindowWithCharacters)
{
    // A palette that has no window object or no window handle yet counts as not shown.
    auto shown = [this](int32_t palette, int32_t kind) {
        cDlgPlt* window = family.PaletteWindow(palette, kind);
        return window && window->m_hWnd && IsWindowVisible(window->m_hWnd);
    };
    EXPECT_TRUE(shown(kCommonPalette, 0) && shown(kStagePalette, 0));
    EXPECT_FALSE(shown(kCommonPalette, 1));
    family.OnLayerChanged(context, 1);
    EXPECT_TRUE(shown(kCommonPalette, 1) && shown(kStagePalette, 1));
    EXPECT_FALSE(shown(kStagePalette, 0));
    EXPECT_TRUE(IsWindowVisible(family.GroupWindow()->m_hWnd));
    // A layer number without palettes: the windows of layer 1 and the group window are hidden and
    // none take their place.
    family.OnLayerChanged(context, -2);
    EXPECT_FALSE(shown(kStagePalette, 1));
    EXPECT_FALSE(IsWindowVisible(family.GroupWindow()->m_hWnd));
    // without a stage no layer shows its palettes
    g.stageEditState.m_bStageOpen = 0;
    family.OnLayerChanged(context, 0);
    EXPECT_FALSE(shown(kCommonPalette, 0) || shown(kStagePalette, 0));
}

TEST_F(PaletteFamily, APlacedBlockIsAppliedWithOneUndoSnapshotOfItsLayer)
{
    // The command takes its target from the context, here the block in cell 5 that SetUp named
    // "placed".
    context.cellIndex = 5;
    ASSERT_TRUE(family.Handles(49001));
    family.OnCommand(49001, context);
    ASSERT_TRUE(BlockWindowHolder());
    cPageBlock& page = *BlockWindowHolder()->m_pPage;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page.m_hWnd, 1021))) << "no stepping for a placed block";
    SetWindowTextSjis(GetDlgItem(page.m_hWnd, 1002), "edited");
    // The text was set by code, so the notification that typing would cause is sent by hand before
    // OK.
    SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(1002, EN_CHANGE), 0);
    SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(ID_SHEET_OK, BN_CLICKED), 0);
    EXPECT_EQ(g.stage.BlockCells()[5].m_strName, "edited");
    EXPECT_EQ(g.stageEditState.bStageModified, 1);
    EXPECT_EQ(g.stageEditState.m_nUndoCount, 1);
    // The step's mask names the block layer alone, so undo restores blocks and nothing else.
    EXPECT_EQ(g.stageEditState.m_UndoSteps.CheckedAt(0).mask, kMaskBlocks);
    g.stageEditState.Undo(g.stage);
    EXPECT_EQ(g.stage.BlockCells()[5].m_strName, "placed") << "undo takes the apply back";
}

TEST_F(PaletteFamily, TheDefaultBlockIsEditedWithoutModifiedFlags)
{
    ASSERT_TRUE(family.EditDefault(0));
    cPageBlock& page = *BlockWindowHolder()->m_pPage;
    SetWindowTextSjis(GetDlgItem(page.m_hWnd, 1002), "default");
    SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(1002, EN_CHANGE), 0);
    SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(ID_SHEET_OK, BN_CLICKED), 0);
    EXPECT_EQ(g.prjOption.m_DefBlock.m_strName, "default");
    EXPECT_EQ(g.stageEditState.bStageModified, 0);
    EXPECT_EQ(g.stageEditState.bCommonPaletteModified, 0);
    ASSERT_TRUE(family.EditDefault(1));
    cSheetCharaData& chara = *CharaWindowHolder();
    EXPECT_FALSE(chara.Page(0)->IsEnabled(1256)) << "the default character keeps its operation";
    chara.Finish(true);
    // The character was confirmed without any change, so the one flow was added by the window
    // itself.
    EXPECT_EQ(g.prjOption.m_DefChara.m_flows.size(), 1u) << "a default character gets its one flow";
    // A sum of 0 means that neither flag was raised.
    EXPECT_EQ(g.stageEditState.bStageModified + g.stageEditState.bCommonPaletteModified, 0);
    ASSERT_TRUE(family.EditDefault(2));
    ItemWindowHolder()->Page1()->m_cgName.m_Ctrl.SetText("item");
    ItemWindowHolder()->Finish(true);
    EXPECT_EQ(g.prjOption.m_DefItem.m_strName, "item");
    EXPECT_EQ(g.stageEditState.bStageModified + g.stageEditState.bCommonPaletteModified, 0);
}

}  // namespace
