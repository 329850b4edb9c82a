/*
 * Holds one block definition as a data record: its name tables, the groups of fields it can
 * inherit, and its loading, saving, checking and comparing. The constructor sets up the field
 * tables and then the starting values. Loading fills the record through shared definition helpers
 * and finishes it only when the file has not failed, while saving first corrects the record in
 * place and then writes it. The check of the item source is a separate call, made by neither
 * Validate nor Save.
 */
#include "data/Block.h"

#include "data/Definition.h"
#include "data/Inherit.h"

// The text is Shift-JIS bytes. A hex escape takes in every hex digit after it, so a literal is
// split wherever the next plain character is one, as in "\x83" "b"; joined, it would read as the
// single escape \x83b.
const char* const GraphicKindNames[6] = {
    "\x83u\x83\x8D\x83" "b\x83N",           // ブロック
    "\x83L\x83\x83\x83\x89",                // キャラ
    "\x83" "A\x83" "C\x83" "e\x83\x80",     // アイテム
    "\x83V\x83\x87\x83" "b\x83g",           // ショット
    "\x90\xEA\x97pbmp",                     // 専用bmp
    "",
};
const char* const TransparentNames[3] = {"OFF", "ON", ""};
const char* const MarkDisplayNames[4] = {
    "\x95\x5C\x8E\xA6\x82\xB5\x82\xC8\x82\xA2",  // 表示しない
    "\x95\x5C\x8E\xA6\x82\xB7\x82\xE9",          // 表示する
    "\x83G\x83" "f\x83" "B\x83^\x81[\x82\xC5\x82\xCC\x82\xDD\x95\x5C\x8E\xA6",  // エディターでのみ表示
    "",
};
const char* const BlockTypeNames[4] = {
    "\x93\x96\x82\xBD\x82\xE7\x82\xC8\x82\xA2",  // 当たらない
    "\x93\x96\x82\xBD\x82\xE9",                  // 当たる
    "\x8E\xE5\x90l\x8C\xF6\x82\xAA\x93\x96\x82\xBD\x82\xE9\x82\xC6\x91\xA6\x8E\x80",  // 主人公が当たると即死
    "",
};
const char* const FactionNames[10] = {
    "\x82\xC8\x82\xB5",  // なし
    "0", "1", "2", "3", "4", "5", "6", "7", "",
};
const char* const BlockActionNames[7] = {
    "\x82\xC8\x82\xB5",                                            // なし
    "\x83W\x83\x83\x83\x93\x83v X=\x8D\x82\x82\xB3(hbl)",          // ジャンプ X=高さ(hbl)
    "\x83W\x83\x83\x83\x93\x83v\x8B\xD6\x8E~",                     // ジャンプ禁止
    "\x88\xDA\x93\xAE\x91\xAC\x93x\x95\xCF\x8DX X=\x81\x93",       // 移動速度変更 X=％
    "\x8D\xB6\x88\xDA\x93\xAE X=\x88\xDA\x93\xAE\x91\xAC\x93x",    // 左移動 X=移動速度
    "\x89" "E\x88\xDA\x93\xAE X=\x88\xDA\x93\xAE\x91\xAC\x93x",    // 右移動 X=移動速度
    "",
};
const char* const ItemSourceNames[4] = {
    "\x82\xC8\x82\xB5",                                    // なし
    "\x83R\x83\x82\x83\x93\x83p\x83\x8C\x83" "b\x83g",     // コモンパレット
    "\x83X\x83" "e\x81[\x83W\x83p\x83\x8C\x83" "b\x83g",   // ステージパレット
    "",
};
// Borrows its pointers from ItemSourceNames, so it must stay below that table. Leaving out the
// stage palette keeps 0 and 1 meaning the same in both.
const char* const ItemSourceNamesCommon[3] = {ItemSourceNames[0], ItemSourceNames[1], ""};
const char* const OnOffNames[3] = {"OFF", "ON", ""};

bool SourceOutOfRange(const ValidationContext& context, int32_t kind, int32_t index,
                      int32_t ValidationContext::PaletteSizes::*list)
{
    // The kind picks the palette and the member pointer picks which of its sizes to test against.
    // Any other kind passes whatever the index, since it refers to no palette.
    if (kind == kInheritCommon)
        return !IndexBelow(index, context.commonPalette.*list);
    if (kind == kInheritStage)
        return !IndexBelow(index, context.stagePalette.*list);
    return false;
}

int16_t MigrateShotGraphic(int16_t graphic)
{
    // The sum is made in 32 bits, so even 32767 cannot overflow before the cap: 118 becomes 119,
    // and 119 becomes 120 and is cut back to 119.
    int32_t raised = graphic + 1;
    return static_cast<int16_t>(raised >= 120 ? 119 : raised);
}

namespace {

using BlockGroup = void (*)(cEdBlock&, const cEdBlock&);
// One copier for each inherit flag that Reset allots. A new group needs both the count and an
// entry here: with too few entries the table still compiles, but ends in null pointers.
const BlockGroup kBlockGroups[cEdBlock::kInheritGroupCount] = {
    CopyNameGroup<cEdBlock>,
    CopyConditionGroup<cEdBlock>,
    CopyFields<&cEdBlock::m_cGraphicKind, &cEdBlock::m_wGraphic, &cEdBlock::m_wFrame>,
    CopyFields<&cEdBlock::m_bFront>,
    CopyFields<&cEdBlock::m_bTransparent>,
    CopyFields<&cEdBlock::m_cMarkDisplay, &cEdBlock::m_wMark>,
    CopyFields<&cEdBlock::m_cBlockType>,
    CopyFields<&cEdBlock::m_cExemptFaction>,
    CopyFields<&cEdBlock::m_cAction, &cEdBlock::m_nActionX>,
    CopyFields<&cEdBlock::m_cItemSource, &cEdBlock::m_wItem>,
    CopyFields<&cEdBlock::m_bNoSummonChange>,
};

} // namespace

cEdBlock::cEdBlock()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cEdBlock::Reset()
{
    // The base reset comes first so that the values below are the ones that stand. They pair block
    // type 1 with graphic 0, which Validate turns into type 0, so a new block needs a graphic
    // before it is saved if it is to keep its type.
    DataRecord::Reset();
    m_cBlockType = 1;
    m_bbInherit.assign(kInheritGroupCount, 0);
    m_cExemptFaction = -1;
    m_wGraphic = 0;
}

// The version is ignored: the same fields are registered in the same order for each one.
void cEdBlock::RegisterFields(int32_t)
{
    RegisterDefinitionHead(*this);
    AddField(&m_wGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_wFrame);
    AddField(&m_bFront);
    AddField(&m_bTransparent);
    AddField(&m_cMarkDisplay);
    AddField(&m_wMark);
    AddField(&m_cBlockType);
    AddField(&m_cExemptFaction);
    AddField(&m_cAction);
    AddField(&m_nActionX);
    AddField(&m_cItemSource);
    AddField(&m_wItem);
    AddField(&m_bNoSummonChange);
}

void cEdBlock::Load(DataFile& file)
{
    DataRecord::Load(file);
    // The general body loader runs only when the plain one returns false.
    if (!LoadPlainDefinitionBody(*this, file))
        LoadDefinitionBody(*this, file, NothingMore, NothingMore);
    if (!file.Failed())
        FinishDefinitionLoad(*this);
}

void cEdBlock::Save(DataFile& file)
{
    // Runs before any byte is written, so saving can change the block in memory as well.
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    SaveDefinitionBody(*this, file, NothingMore, NothingMore);
}

void cEdBlock::Validate(const ValidationContext& context)
{
    ClearBadInheritSource(*this, context, &ValidationContext::PaletteSizes::nBlocks);
    for (cEdCondition& condition : m_conditions)
        condition.Validate(context);
    // Graphic 0 overrides the stored block type, whatever the graphic kind.
    if (m_wGraphic == 0) {
        m_cBlockType = 0;
        m_bNoSummonChange = 0;
    }
}

void cEdBlock::ValidateItemSource(const ValidationContext& context)
{
    if (SourceOutOfRange(context, m_cItemSource, m_wItem, &ValidationContext::PaletteSizes::nItems)) {
        // Both are cleared together, so no old index is left behind to come alive when a source is
        // chosen again.
        m_cItemSource = 0;
        m_wItem = 0;
    }
}

void cEdBlock::ApplyInherit()
{
    ApplyInheritGroups(*this, kBlockGroups);
}

bool cEdBlock::operator==(const cEdBlock& other) const
{
    // The extra comparison always agrees, so the result rests on SameDefinition alone.
    return SameDefinition(*this, other, [] { return true; });
}
