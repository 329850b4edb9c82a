/*
 * Keeps the project-wide options: a default definition for each class, and the default source and
 * inherit ticks for three situations. Those are new stage palette entries, and placed definitions
 * taken from the common or the stage palette. Load reads the parts a file's version contains, and
 * Migrate then fits older tick lists to the current group layout. Other code reaches the active
 * options through a global pointer, which may be null.
 */
#include "data/PrjOption.h"

#include "data/EditConfig.h"
#include "data/Inherit.h"

const char* const kPrjOptionFile = "data\\PrjOption.dat";

namespace {

// Not owned: whoever sets it must keep the object alive and clear or replace the pointer before
// destroying it.
cPrjOption* g_currentOptions = nullptr;

constexpr int32_t kGroupCounts[3] = {cEdBlock::kInheritGroupCount, cEdChara::kInheritGroupCount,
                                     cEdItem::kInheritGroupCount};

// Groups that a placed definition does not take from its palette entry by default:
// block and item appearance conditions; the character's conditions, facing, group
// and carried item.
bool PlacedDefaultOff(int32_t type, int32_t group)
{
    // These are group positions in the current layout, so adding a group before one of them means
    // changing the numbers here.
    if (type == kInheritTypeChara)
        return group == 4 || group == 5 || group == 33 || group == 35;
    return group == 1;
}

// Makes the list at least `count` long; new ticks are 0.
void Pad(CheckedVector<uint8_t>& ticks, size_t count)
{
    // A longer list is left at its length, unlike the plain resize used in Migrate.
    if (ticks.size() < count)
        ticks.resize(count, 0);
}

} // namespace

void SetCurrentProjectOptions(cPrjOption* options)
{
    g_currentOptions = options;
}

cPrjOption* CurrentProjectOptions()
{
    return g_currentOptions;
}

cPrjOption::cPrjOption()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cPrjOption::Reset()
{
    DataRecord::Reset();
    m_DefBlock = cEdBlock();
    m_DefChara = cEdChara();
    m_DefItem = cEdItem();
    // Graphic 0 marks an empty item, so the item default needs another number to count as a real
    // definition.
    m_DefBlock.m_wGraphic = 1;
    m_DefChara.m_wGraphic = 1;
    m_DefItem.m_wGraphic = 1;
    for (int32_t situation = 0; situation < kSituationCount; ++situation) {
        for (int32_t type = 0; type < 3; ++type) {
            m_nSource[situation][type] = situation;  // none, common palette, stage palette
            CheckedVector<uint8_t>& ticks = m_bbInherit[situation][type];
            // For items this gives 13 ticks: all 0 for stage palette entries, and all 1 for placed
            // items until position 1 is cleared below.
            ticks.assign(static_cast<size_t>(kGroupCounts[type]), situation == kSituationStage ? 0 : 1);
            if (situation != kSituationStage)
                for (int32_t group = 0; group < kGroupCounts[type]; ++group)
                    if (PlacedDefaultOff(type, group))
                        ticks[static_cast<size_t>(group)] = 0;
        }
    }
    m_bAutoSearch = 1;
    m_nOldVersionPolicy = kOldVersionMove;
}

CheckedVector<uint8_t>& cPrjOption::Ticks(int32_t situation, int32_t type)
{
    return m_bbInherit[situation][type];
}

void cPrjOption::RegisterFields(int32_t version)
{
    ClearFields();
    // The dummy fields exist to take in values that older files hold, which keeps the following
    // fields in step.
    if (version < 130)
        AddField(&nDummy);
    auto addSources = [this](int32_t situation) {
        for (int32_t type = 0; type < 3; ++type)
            AddField(&m_nSource[situation][type]);
    };
    // A version 60 file holds six source numbers, for the two stage situations; from version 70 on
    // there are nine.
    if (version > 50)
        addSources(kSituationStage);
    if (version >= 70)
        addSources(kSituationCommonToPlaced);
    if (version > 50)
        addSources(kSituationStageToPlaced);
    AddField(&m_bAutoSearch);
    if (version > 141)
        AddField(&m_nOldVersionPolicy);
    if (version < 130)
        AddString(&strDummy, 3);
    AddString(&m_strGamePath);
}

void cPrjOption::Load(DataFile& file)
{
    // A damaged file leaves the options as they were.
    const cPrjOption before(*this);
    DataRecord::Load(file);
    const int32_t v = nFileVersion;
    // Files before version 120 have no stored defaults, so the definitions already in the object
    // are kept.
    if (v >= 120) {
        m_DefBlock.Load(file);
        m_DefChara.Load(file);
        m_DefItem.Load(file);
    }
    // Versions 71 to 129 stored window placements here. They are read and thrown away because the
    // tick lists come after them.
    if (v > 70 && v < 130) {
        for (int32_t i = 0; i < cEditConfig::kPlacementCount && !file.Failed(); ++i) {
            cWindowPlacement discarded;
            discarded.Load(file);
        }
    }
    for (int32_t situation = 0; situation < kSituationCount; ++situation) {
        bool stored = situation == kSituationCommonToPlaced ? v >= 70 : v >= 50;
        for (int32_t type = 0; type < 3 && stored; ++type)
            LoadByteList(m_bbInherit[situation][type], file);
    }
    if (file.Failed()) {
        *this = before;
        return;
    }
    if (v < kCurrentDataVersion)
        Migrate(v);
    // Done last, so ticks read with the defaults or left from before are cleared in either case.
    ClearDefaultTicks();
}

// The steps run from oldest to newest, and each position is meant for the layout of its own time,
// so the order must not change. For a version 150 file, the character tick inserted at 27 moves to
// 28 with the insertion at 24, then to 29 with the one at 21.
void cPrjOption::Migrate(int32_t v)
{
    // Only the lists the file held are migrated: files before 70 have no common-to-placed
    // lists, which keep their defaults, already in the current layout.
    auto migrated = [v](int32_t situation) { return situation != kSituationCommonToPlaced || v >= 70; };
    // Inserts a tick at `position` into the lists of one class: 0 for new stage palette
    // entries, 1 for placed definitions.
    auto insert = [this, &migrated](int32_t type, int32_t position) {
        for (int32_t situation = 0; situation < kSituationCount; ++situation)
            if (migrated(situation))
                m_bbInherit[situation][type].ShiftUp(position, situation == kSituationStage ? 0 : 1);
    };
    auto forClass = [this, &migrated](int32_t type, auto&& change) {
        for (int32_t situation = 0; situation < kSituationCount; ++situation)
            if (migrated(situation))
                change(m_bbInherit[situation][type]);
    };
    if (v <= 80)
        forClass(kInheritTypeChara, [](CheckedVector<uint8_t>& t) { Pad(t, cEdChara::kInheritGroupCount); });
    if (v < 88) {
        for (auto [type, position] : {std::pair{kInheritTypeBlock, 5}, std::pair{kInheritTypeChara, 14},
                                      std::pair{kInheritTypeItem, 7}}) {
            // Every list is brought to its full length first, so that the insert position exists
            // even if the file held a short list.
            forClass(type, [type = type](CheckedVector<uint8_t>& t) { t.resize(static_cast<size_t>(kGroupCounts[type]), 0); });
            insert(type, position);
        }
    }
    if (v < 92)
        forClass(kInheritTypeBlock, [](CheckedVector<uint8_t>& t) { Pad(t, cEdBlock::kInheritGroupCount); });
    if (v < 105)
        insert(kInheritTypeChara, 3);
    if (v < 142)
        m_nOldVersionPolicy = kOldVersionMove;
    if (v < 168)
        insert(kInheritTypeChara, 27);
    // Version 200 itself still needs this step, unlike the neighbouring limits, which exclude
    // their own number.
    if (v <= 200)
        insert(kInheritTypeChara, 24);
    if (v < 210)
        insert(kInheritTypeChara, 21);
}

void cPrjOption::ClearDefaultTicks()
{
    m_DefBlock.m_bbInherit.Fill(0);
    m_DefChara.m_bbInherit.Fill(0);
    m_DefItem.m_bbInherit.Fill(0);
}

void cPrjOption::Save(DataFile& file)
{
    // The order must mirror Load for the current version: fields, three defaults, then ticks by
    // situation and class.
    DataRecord::Save(file);
    m_DefBlock.Save(file);
    m_DefChara.Save(file);
    m_DefItem.Save(file);
    for (auto& situation : m_bbInherit)
        for (CheckedVector<uint8_t>& ticks : situation)
            SaveByteList(ticks, file);
}
