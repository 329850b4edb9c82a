/*
 * Holds the installed project view and character type as plain pointers that the caller must keep
 * alive, and supplies new-project values while no project is installed.
 */
#include "data/SaveDataLinks.h"

namespace {
const cSaveDataProject* g_project = nullptr;
const cStockCharaType* g_charaType = nullptr;

// Turns the listed numbers, each below size, into a 0/1 table: Flags(5, {}) gives five zeros, so
// mode 3 has no ranking columns in a new project.
CheckedVector<uint8_t> Flags(size_t size, std::initializer_list<int> set)
{
    CheckedVector<uint8_t> flags(size, 0);
    for (int i : set)
        flags[static_cast<size_t>(i)] = 1;
    return flags;
}
} // namespace

cSaveDataProject::cSaveDataProject()
    : m_InitialLives{5, 5, 5, 99},
      m_UnlimitedLives{1, 1, 1, 1},
      m_CarryOver(Flags(25, {0, 1, 13, 14, 16, 17, 19, 20, 21})),
      m_ResetOnDeath(Flags(25, {11, 12})),
      m_ResetVars{1, 1, 1, 0},
      m_Columns{Flags(5, {0, 1, 2, 3, 4}), Flags(5, {0, 1, 2, 3, 4}), Flags(5, {0, 1, 2, 3, 4}), Flags(5, {})}
{
}

void SetSaveDataProject(const cSaveDataProject* project)
{
    g_project = project;
}

const cSaveDataProject& SaveDataProject()
{
    static const cSaveDataProject newProject;
    return g_project ? *g_project : newProject;
}

void SetStockCharaType(const cStockCharaType* type)
{
    g_charaType = type;
}

const cStockCharaType* StockCharaType()
{
    return g_charaType;
}
