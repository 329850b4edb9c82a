/*
 * Reads, writes, copies, compares, upgrades and checks commands, each with plain fields, a
 * parameter list, optional movement and shot records, and nested flows. Loading reads these parts
 * in a fixed order, reshapes data from older files to the current layout, then validates. Saving
 * validates first and writes the parts in the same order. Most upgrades and checks go by the
 * character command kind, so an item command is treated like its counterpart. Copying, validation
 * and comparison also go down into the nested flows.
 */
#include "data/Command.h"

#include "data/ItemCommands.h"

namespace {

// A slot is stored as a presence number, followed by the record if that number is not 0. If the
// number can't be read, the slot keeps what it had.
template <typename T>
void LoadRecordSlot(boost::shared_ptr<T>& slot, DataFile& file, int (*create)(boost::shared_ptr<T>&))
{
    int32_t present = 0;
    if (!file.ReadInt32(present))
        return;
    slot.reset();
    if (present != 0) {
        create(slot);
        slot->Load(file);
    }
}

template <typename T>
void SaveRecordSlot(const boost::shared_ptr<T>& slot, DataFile& file)
{
    file.WriteInt32(slot ? 1 : 0);
    if (slot)
        slot->Save(file);
}

// A new record holding a copy of the source's, or none.
template <typename T>
boost::shared_ptr<T> CopyRecordSlot(const boost::shared_ptr<T>& source, int (*create)(boost::shared_ptr<T>&))
{
    boost::shared_ptr<T> copy;
    if (source) {
        create(copy);
        *copy = *source;
    }
    return copy;
}

template <typename T>
bool SameRecordSlot(const boost::shared_ptr<T>& a, const boost::shared_ptr<T>& b)
{
    // Two empty slots are equal and an empty one never equals a filled one. Two filled slots are
    // compared by content, since every copy has its own record and the pointers differ.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

// `commonValue` is the source number that stands for the common palette, and the next number is
// the stage palette. With 1, sources 1 and 2 have a palette; with 0, sources 0 and 1 do. Other
// sources give null, and the callers then leave the reference as it is.
const ValidationContext::PaletteSizes* PaletteBySource(const ValidationContext& context, int32_t source,
                                                       int32_t commonValue)
{
    if (source == commonValue)
        return &context.commonPalette;
    if (source == commonValue + 1)
        return &context.stagePalette;
    return nullptr;
}

} // namespace

cEdCommand::cEdCommand()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

cEdCommand::cEdCommand(const cEdCommand& other) : cEdCommand()
{
    *this = other;
}

cEdCommand::cEdCommand(cEdCommand&& other) noexcept = default;

cEdCommand& cEdCommand::operator=(const cEdCommand& other)
{
    if (this == &other)
        return *this;
    // Everything is read from `other` before this command's flows are replaced,
    // since `other` may live inside them.
    CheckedVector<cEdFlow> flows = other.m_flows;
    CheckedVector<int32_t> params = other.m_params;
    std::string text = other.m_strText;
    boost::shared_ptr<cEdMove> move = CopyRecordSlot(other.m_pMove, CreateMove);
    boost::shared_ptr<cEdShot> shot = CopyRecordSlot(other.m_pShot, CreateShot);
    DataRecord::operator=(other);
    m_cTable = other.m_cTable;
    m_cKind = other.m_cKind;
    m_wTime = other.m_wTime;
    m_wTimeClone = other.m_wTimeClone;
    m_cParallel = other.m_cParallel;
    m_wSound = other.m_wSound;
    m_bSoundOnScreenOnly = other.m_bSoundOnScreenOnly;
    m_wAnime = other.m_wAnime;
    m_params = std::move(params);
    m_strText = std::move(text);
    m_pMove = std::move(move);
    m_pShot = std::move(shot);
    // Kept last, because replacing the flows can destroy `other`; nothing after this line may read
    // it.
    m_flows = std::move(flows);
    return *this;
}

cEdCommand::~cEdCommand() = default;

void cEdCommand::Reset()
{
    DataRecord::Reset();
    m_pMove.reset();
    m_pShot.reset();
    // Must follow the base reset. The member's initialiser is 0, so this line gives a new command
    // its 1.
    m_bSoundOnScreenOnly = 1;
}

// The records, flows and parameters are not registered, so Load, Save, assignment and operator==
// each handle them by name. A new member left out of this list needs the same care.
void cEdCommand::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_cTable);
    AddField(&m_cKind);
    AddString(&m_strText);
    AddField(&m_wTime);
    AddField(&m_wTimeClone);
    AddField(&m_cParallel);
    AddField(&m_wSound);
    AddField(&m_bSoundOnScreenOnly);
    AddField(&m_wAnime);
}

void cEdCommand::Load(DataFile& file)
{
    DataRecord::Load(file);
    LoadRecordSlot(m_pMove, file, CreateMove);
    LoadRecordSlot(m_pShot, file, CreateShot);
    ReadRecordVector(m_flows, file, RecordListForm::Empty);
    LoadIntList(m_params, file);
    // After a failed read the command may be half filled, so it is neither migrated nor validated.
    if (file.Failed())
        return;
    // Migration must come before Validate, which resizes the parameters to the current count and
    // would cut or pad a list still in an old layout.
    if (nFileVersion < kCurrentDataVersion)
        Migrate(nFileVersion);
    const ValidationContext& context = CurrentValidationContext();
    if (context.bGameProgram && !context.bKeepTestPlayFlows)
        RemoveTestPlayFlows(m_flows);
    Validate(context);
}

// Saving can change the command itself, since bad references and the parameter count are corrected
// before anything is written.
void cEdCommand::Save(DataFile& file)
{
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    SaveRecordSlot(m_pMove, file);
    SaveRecordSlot(m_pShot, file);
    WriteRecordVector(m_flows, file);
    SaveIntList(m_params, file);
}

int32_t cEdCommand::CharaKind() const
{
    if (m_cTable == 0)
        return m_cKind;
    if (m_cTable == 1 && m_cKind >= 2 && m_cKind < kFlowCommandKindCount)
        return m_cKind + kItemCommandKindOffset;
    return CMD_NONE;
}

// 0 is a real answer, a kind without parameters. Validate relies on -1 to leave the list of an
// unknown kind alone.
int32_t cEdCommand::ParamCount(int32_t table, int32_t kind)
{
    if (table == 0)
        return kind >= 0 && kind < kCommandKindCount ? CommandKindNames[kind].value : -1;
    if (table == 1)
        return kind >= 0 && kind < kFlowCommandKindCount ? ItemCommandNames[kind]->value : -1;
    return -1;
}

// The steps run from older to newer, and each expects the list as the earlier ones left it, so new
// steps go at the end.
void cEdCommand::Migrate(int32_t v)
{
    const int32_t kind = CharaKind();
    const bool charaTable = m_cTable == 0;
    auto p = [this](int32_t position) -> int32_t& { return m_params.CheckedAt(position); };
    auto resize = [this](size_t count) { m_params.resize(count, 0); };
    // The list grows first, so that the shift has a free place at the end.
    auto insert = [this](size_t count, int32_t position, int32_t value) {
        m_params.resize(count, 0);
        m_params.ShiftUp(position, value);
    };
    // Statuses were inserted into the table at `from`; the left and right status follow.
    auto shiftStatuses = [&p](int32_t from) {
        if (p(0) == 0 && p(3) != 2 && p(4) >= from)
            ++p(4);
        if (p(6) == 2 && p(12) != 2 && p(13) >= from)
            ++p(13);
    };

    if (v <= 144 && kind == CMD_STAGE_CLEAR)
        resize(9);
    if (v < 166 && kind == CMD_BGM) {
        resize(2);
        p(1) = 1;
    }
    if (v < 168 && kind == CMD_STATUS)
        shiftStatuses(10);
    if (v < 189 && kind == CMD_SET_TARGET)
        insert(10, 2, 0);
    if (v < 194 && kind == CMD_PICTURE)
        insert(14, 6, 1);
    if (v < 195 && (kind == CMD_CHARA_EFFECT || kind == CMD_SCR_EFFECT))
        insert(3, 1, 0);
    if (v < 203) {
        // What is cut here is lost; Validate later pads the list with zeros to the current count.
        if (charaTable && (kind == CMD_SUMMON_CHARA || kind == CMD_SUMMON_ITEM))
            resize(0);
        if (charaTable && kind == CMD_FLOW_CONTROL)
            resize(3);
        // Files before 168 get both shifts, and the order matters: status 9 stays 9 in the first
        // and becomes 10 here. The other way round it would end as 11.
        if (kind == CMD_STATUS)
            shiftStatuses(5);
    }
    if (v < 210 && kind == CMD_STATUS2 && p(0) != 2 && p(1) >= 6)
        ++p(1);
    // Graphic numbers move up by one and stop at 119, so 118 becomes 119 and 119 stays.
    if (v < 219 && kind == CMD_CHANGE_GRAPHIC && p(0) == 3) {
        ++p(1);
        if (p(1) > 119)
            p(1) = 119;
    }
    if (v < 220 && charaTable && kind == CMD_SHOT && m_pShot) {
        m_pShot->m_wGraphic = static_cast<int16_t>(m_pShot->m_wGraphic + 1);
        if (m_pShot->m_wGraphic > 119)
            m_pShot->m_wGraphic = 119;
    }
    if (v < 514 && charaTable && kind == CMD_MOVE_CHARGE && m_pMove) {
        m_pMove->m_wAngle = 0;
        m_pMove->m_wAngleClone = 0;
        m_pMove->m_bMirrorAngle = 1;
    }
    if (v <= 544) {
        if (kind == CMD_MESSAGE) {
            resize(17);
            p(10) = 1;
        }
        if (kind == CMD_PICTURE) {
            resize(14);
            p(11) = 0;
        }
    }
    // Files up to 544 pass here too, so this replaces the 1 set above: p(0) of 7 gives 1, p(0) of
    // 3 gives 0.
    if (v < 546 && kind == CMD_MESSAGE)
        p(10) = (p(0) == 0 || p(0) == 7) ? 1 : 0;
    if (v < 547) {
        if (kind == CMD_MESSAGE) {
            resize(17);
            p(11) = 0;
            p(12) = 0;
            p(13) = 0;
            p(14) = 1;
            p(15) = 0;
        }
        if (kind == CMD_PICTURE) {
            resize(14);
            p(12) = 0;
            p(13) = 0;
        }
    }
    if (v < 556 && kind == CMD_MESSAGE) {
        // Files from 547 to 555 skip the earlier resizes, so room for position 16 is made here.
        resize(17);
        p(16) = 1;
    }
}

void cEdCommand::Validate(const ValidationContext& context)
{
    if (!IndexBelow(m_wAnime, context.nAnimes))
        m_wAnime = 0;
    if (!IndexBelow(m_wSound, context.nSounds))
        m_wSound = 0;
    // Surplus parameters are dropped and missing ones become 0.
    int32_t count = ParamCount(m_cTable, m_cKind);
    if (count >= 0)
        m_params.resize(static_cast<size_t>(count), 0);

    // Kinds whose first parameter is a database number, with the list it indexes and the
    // number a bad reference falls back to.
    struct DatabaseRef {
        int32_t kind;
        int32_t count;
        int32_t fallback;
    };
    const DatabaseRef refs[] = {
        {CMD_CHANGE_ANIMESET, context.nAnimeSets, 0},
        {CMD_ANIME, context.nAnimes, 1},
        {CMD_EFFECT, context.nEffects, 1},
        {CMD_CHARA_EFFECT, context.nCharaEffects, 1},
        {CMD_SCR_EFFECT, context.nScrEffects, 1},
        {CMD_PICTURE, context.nPictures, 1},
        {CMD_SOUND, context.nSounds, 1},
        {CMD_BGM, context.nBgms, 1},
    };
    const int32_t kind = CharaKind();
    if (kind == CMD_SWORD && m_pShot) {
        // The trajectory is corrected before it is used to look up the length. That length
        // overwrites whatever time the command had.
        if (!IndexBelow(m_pShot->m_cTrajectory, context.SwordTypeCount()))
            m_pShot->m_cTrajectory = 0;
        m_wTime = context.SwordTypeLength(m_pShot->m_cTrajectory);
    }
    for (const DatabaseRef& ref : refs) {
        if (ref.kind != kind || m_params.empty())
            continue;
        if (!IndexBelow(m_params[0], ref.count))
            m_params[0] = FallbackIndex(ref.fallback, ref.count);
    }
    for (cEdFlow& flow : m_flows)
        flow.Validate(context);
}

// A separate pass from Validate, which doesn't look at palette references; Load and Save here
// don't run it.
void cEdCommand::ValidatePaletteRefs(const ValidationContext& context)
{
    const int32_t kind = CharaKind();
    if ((kind == CMD_SHOT || kind == CMD_SWORD) && m_pShot) {
        const auto* palette = PaletteBySource(context, m_pShot->m_cHitItemSource, 1);
        if (palette && !IndexBelow(m_pShot->m_wHitItem, palette->nItems)) {
            // Source 0 has no palette, so the cleared reference passes later checks unchanged.
            m_pShot->m_cHitItemSource = 0;
            m_pShot->m_wHitItem = 0;
        }
    }
    if ((kind == CMD_SUMMON_BLOCK || kind == CMD_SUMMON_CHARA || kind == CMD_SUMMON_ITEM) && m_pShot) {
        if (const auto* palette = PaletteBySource(context, m_pShot->m_cSummonPalette, 0)) {
            int32_t count = kind == CMD_SUMMON_BLOCK   ? palette->nBlocks
                            : kind == CMD_SUMMON_CHARA ? palette->nCharas
                                                       : palette->nItems;
            if (!IndexBelow(m_pShot->m_wSummonDef, count))
                m_pShot->m_wSummonDef = static_cast<int16_t>(FallbackIndex(1, count));
        }
    }
    // Parameter 0 is the palette source and parameter 1 the item. Only the item is replaced when
    // it is out of range.
    if (kind == CMD_GET_ITEM && m_params.size() >= 2) {
        const auto* palette = PaletteBySource(context, m_params[0], 0);
        if (palette && !IndexBelow(m_params[1], palette->nItems))
            m_params[1] = FallbackIndex(1, palette->nItems);
    }
    for (cEdFlow& flow : m_flows)
        flow.ValidateCommands(context);
}

bool cEdCommand::operator==(const cEdCommand& other) const
{
    if (!const_cast<cEdCommand*>(this)->IsEqual(const_cast<cEdCommand&>(other)))
        return false;
    return SameRecordSlot(m_pMove, other.m_pMove) && SameRecordSlot(m_pShot, other.m_pShot) &&
           m_params == other.m_params && m_flows == other.m_flows;
}

int32_t ResolveInputDirection(int32_t keyPosition, int32_t facing)
{
    // Directions of the keys <- -> ^ v and the four diagonals (positions 1 to 8).
    static const int32_t kDirections[9] = {0, 2, 3, 6, 7, 8, 9, 10, 11};
    // Position 3 gives 6, for example. Without a valid key the facing decides, with the same
    // values as the right key (3) and the left key (2).
    if (keyPosition >= 1 && keyPosition <= 8)
        return kDirections[keyPosition];
    return facing == 1 ? 3 : 2;
}
