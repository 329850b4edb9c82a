#include "commands/CommandDialogs.h"
#include "commands/CommandDialogsMore.h"
#include "commands/ItemCommandDialogs.h"
#include "commands/KeyCondDialog.h"
#include "commands/ObjectCommandDialogs.h"
#include "database/DatabaseWindow.h"
#include "dialogs/InputDialogs.h"
#include "palette/BlockDataWindow.h"
#include "palette/CharaDataWindow.h"
#include "palette/CharaGroupWindow.h"
#include "palette/ConditionDialogs.h"
#include "palette/DataMoveDialog.h"
#include "palette/ItemDataWindow.h"
#include "qt/ControlFit.h"
#include "qt/QtTestApp.h"
#include "stagewin/ProjectOptions.h"
#include "stagewin/StageDialogs.h"
#include "stagewin/StageSheet.h"
#include "worldmap/BitmapConvertDialog.h"
#include "worldmap/EventPalette.h"
#include "worldmap/SystemSheet.h"
#include "worldmap/WorldEventDialog.h"
#include "worldmap/WorldMapWindow.h"

#include <gtest/gtest.h>

namespace {

// Every dialog, page and tool window built from a control table, with the controls the
// table shows and their texts as the table gives them: every text shows whole and no
// control lies over another.
TEST(DialogLayout, EveryTableShowsItsTextsWholeAndItsControlsApart)
{
    TestApp();
    using Registration = void (*)();
    const Registration tables[] = {
        RegisterCommandTemplates,    RegisterMoreCommandTemplates,  RegisterObjectCommandTemplates,
        RegisterItemCommandTemplates, RegisterKeyCondTemplate,      RegisterConditionTemplates,
        RegisterCharaTemplates,      RegisterBlockTemplate,          RegisterItemTemplates,
        RegisterGroupTemplate,       RegisterDataMoveTemplates,      RegisterStageTemplates,      RegisterStageDialogTemplates,   RegisterProjectOptionTemplates,
        RegisterSystemTemplates,     RegisterDatabaseTemplates,      RegisterWorldMapResources,
        RegisterWorldEventTemplate,  RegisterEventPaletteTemplate,   RegisterBitmapConvertTemplate,
        RegisterInputDialogTemplates,
    };
    for (Registration enter : tables)
        enter();
    int built = 0;
    for (int id = 0; id <= 0xFFFF; ++id) {
        const DialogTemplate* table = FindDialogTemplate(static_cast<uint16_t>(id));
        // the world map and its chip palette place their surfaces and bars as they size
        if (!table || id == IDD_WORLD_MAP || id == IDD_CHIP_PALETTE)
            continue;
        QWidget window;
        window.resize(table->width, table->height);
        BuildControls(&window, *table, &window);
        const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(controls.size(), static_cast<qsizetype>(table->controls.size())) << id;
        for (size_t i = 0; i < table->controls.size(); ++i)  // the window hides those not shown
            controls[static_cast<qsizetype>(i)]->setVisible(table->controls[i].style & WS_VISIBLE);
        ExpectTextsWholeAndApart(&window, std::to_string(id) + " " + SjisToQString(table->caption).toStdString());
        ++built;
    }
    EXPECT_GT(built, 60);
}

}  // namespace
