/*
 * Builds a small project in memory for the palette tests and connects it to the shared state that
 * palette code reads: the common and stage palette lists and the current project options. The
 * constructor sets these globals and the destructor clears them, so of two fixtures alive at once
 * the newer one is in effect.
 */
#pragma once
#include "data/EditState.h"
#include "data/Inherit.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "palette/PaletteModel.h"

#include <string>
#include <vector>

// A project of a common palette, a stage and options whose lists are named "c1", "s2",
// ... by position, so that a test reads the order of a list from its names.
struct PaletteFixture {
    cStageEditState state;
    cPrjOption options;
    cStage stage{StageForm::Editor};
    cPalette common;
    int beeps = 0;
    // Refers to the members above, so it is declared last; the callback counts beeps instead of
    // sounding them.
    PaletteProject project{state, options, stage, common, nullptr, [this] { ++beeps; }};

    PaletteFixture(int blocks = 10)
    {
        CommonPaletteLists() = common.Lists();
        StagePaletteLists() = stage.Palette();
        SetCurrentProjectOptions(&options);
        // Comes before the lists are filled, so the names below are set on a fresh stage.
        stage.Reset();
        Name(common.m_Blocks, "c", blocks);
        Name(stage.m_PaletteBlocks, "s", blocks);
        Name(common.m_Charas, "cc", 4);
        Name(stage.m_PaletteCharas, "sc", 4);
        options.m_DefBlock.m_strName = "new";
        options.m_DefBlock.m_wGraphic = 1;
        state.m_PenBlocks.assign(1, cEdBlock());
        state.m_nSelPalette = kStagePalette;
        state.m_nSelIndex = 0;
    }
    ~PaletteFixture()
    {
        SetCurrentProjectOptions(nullptr);
        StagePaletteLists() = PaletteLists();
        CommonPaletteLists() = PaletteLists();
    }

    // Replaces the list with `count` entries and leaves entry 0 at its defaults: a count of 5 with
    // "s" gives "s1" to "s4", each with its index as graphic.
    template <typename T>
    static void Name(CheckedVector<T>& list, const std::string& prefix, int count)
    {
        list.assign(static_cast<size_t>(count), T());
        for (int i = 1; i < count; ++i) {
            list[static_cast<size_t>(i)].m_strName = prefix + std::to_string(i);
            list[static_cast<size_t>(i)].m_wGraphic = static_cast<int16_t>(i);
        }
    }
    template <typename T>
    static std::vector<std::string> Names(const CheckedVector<T>& list)
    {
        std::vector<std::string> names;
        for (const T& entry : list)
            names.push_back(entry.m_strName);
        return names;
    }
};
