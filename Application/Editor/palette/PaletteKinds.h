/*
 * Maps a definition class, known only as a template argument or a kind number, to the matching
 * member of the palettes, the stage, the stage edit state and the project options. A kind number
 * enters through ByKind, which turns it into a typed null pointer; generic code strips that
 * pointer back to the class and calls a wrapper such as PenListOf. The wrapper passes its own
 * typed null pointer to a set of three overloads, and overload resolution picks the member. List,
 * pen, copy, default and cell accessors return references, so callers change the owner's data in
 * place.
 */
#pragma once
#include "data/EditState.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "palette/PaletteModel.h"

#include <boost/shared_ptr.hpp>

// The three definition classes side by side: their palette lists, pen lists, copies,
// project defaults and the stage's inheritance passes.

template <typename T>
constexpr int32_t KindOf();
// The general template has no body, so a class without a specialization here cannot be used; a new
// kind needs one as well as an overload in each set below.
template <>
constexpr int32_t KindOf<cEdBlock>() { return kPaletteBlocks; }
template <>
constexpr int32_t KindOf<cEdChara>() { return kPaletteCharas; }
template <>
constexpr int32_t KindOf<cEdItem>() { return kPaletteItems; }

inline int32_t LayerMaskOfKind(int32_t kind)
{
    // Any kind other than blocks and characters gives the item mask, whereas ByKind sends an
    // unknown kind to blocks, so both count on a kind from 0 to 2.
    return kind == kPaletteBlocks ? kMaskBlocks : kind == kPaletteCharas ? kMaskCharas : kMaskItems;
}

// Calls f with a null pointer of the kind's class (Tag<decltype(tag)> names it).
template <typename F>
decltype(auto) ByKind(int32_t kind, F&& f)
{
    // The pointer only carries a type and must not be dereferenced. All three calls are compiled
    // whatever the kind is, so f has to accept each class and return the same type for each.
    if (kind == kPaletteCharas)
        return f(static_cast<cEdChara*>(nullptr));
    if (kind == kPaletteItems)
        return f(static_cast<cEdItem*>(nullptr));
    return f(static_cast<cEdBlock*>(nullptr));
}
template <typename P>
using Tag = std::remove_pointer_t<P>;

inline CheckedVector<cEdBlock>& ListIn(cPalette& p, cEdBlock*) { return p.m_Blocks; }
inline CheckedVector<cEdChara>& ListIn(cPalette& p, cEdChara*) { return p.m_Charas; }
inline CheckedVector<cEdItem>& ListIn(cPalette& p, cEdItem*) { return p.m_Items; }
inline CheckedVector<cEdBlock>& ListIn(cStage& s, cEdBlock*) { return s.m_PaletteBlocks; }
inline CheckedVector<cEdChara>& ListIn(cStage& s, cEdChara*) { return s.m_PaletteCharas; }
inline CheckedVector<cEdItem>& ListIn(cStage& s, cEdItem*) { return s.m_PaletteItems; }

template <typename T>
CheckedVector<T>& CommonListOf(cPalette& palette) { return ListIn(palette, static_cast<T*>(nullptr)); }
template <typename T>
CheckedVector<T>& StageListOf(cStage& stage) { return ListIn(stage, static_cast<T*>(nullptr)); }

template <typename T>
CheckedVector<T>& PaletteListOf(PaletteProject& p, int32_t palette)
{
    // Only kStagePalette selects the stage; every other value reaches the common palette.
    return palette == kStagePalette ? StageListOf<T>(p.stage) : CommonListOf<T>(p.common);
}

inline CheckedVector<cEdBlock>& PenIn(cStageEditState& s, cEdBlock*) { return s.m_PenBlocks; }
inline CheckedVector<cEdChara>& PenIn(cStageEditState& s, cEdChara*) { return s.m_PenCharas; }
inline CheckedVector<cEdItem>& PenIn(cStageEditState& s, cEdItem*) { return s.m_PenItems; }
template <typename T>
CheckedVector<T>& PenListOf(cStageEditState& s) { return PenIn(s, static_cast<T*>(nullptr)); }

// Returned by reference so that a caller can replace the held object; the pointer may be empty,
// which PasteEntryOf tests before use.
inline boost::shared_ptr<cEdBlock>& CopyIn(cStageEditState& s, cEdBlock*) { return s.m_pCopyBlock; }
inline boost::shared_ptr<cEdChara>& CopyIn(cStageEditState& s, cEdChara*) { return s.m_pCopyChara; }
inline boost::shared_ptr<cEdItem>& CopyIn(cStageEditState& s, cEdItem*) { return s.m_pCopyItem; }
template <typename T>
boost::shared_ptr<T>& CopyHolderOf(cStageEditState& s) { return CopyIn(s, static_cast<T*>(nullptr)); }

inline cEdBlock& DefaultIn(cPrjOption& o, cEdBlock*) { return o.m_DefBlock; }
inline cEdChara& DefaultIn(cPrjOption& o, cEdChara*) { return o.m_DefChara; }
inline cEdItem& DefaultIn(cPrjOption& o, cEdItem*) { return o.m_DefItem; }
template <typename T>
T& DefaultDefinitionOf(cPrjOption& options) { return DefaultIn(options, static_cast<T*>(nullptr)); }

inline CellLayer<cEdBlock>& CellsIn(cStage& s, cEdBlock*) { return s.BlockCells(); }
inline CellLayer<cEdChara>& CellsIn(cStage& s, cEdChara*) { return s.CharaCells(); }
inline CellLayer<cEdItem>& CellsIn(cStage& s, cEdItem*) { return s.ItemCells(); }
template <typename T>
CellLayer<T>& CellsOf(cStage& stage) { return CellsIn(stage, static_cast<T*>(nullptr)); }

// Inheritance of the whole stage for the kind (after the common palette changed).
inline void ApplyStageInheritOf(cStage& s, cEdBlock*) { s.ApplyInheritBlocks(); }
inline void ApplyStageInheritOf(cStage& s, cEdChara*) { s.ApplyInheritCharas(); }
inline void ApplyStageInheritOf(cStage& s, cEdItem*) { s.ApplyInheritItems(); }
template <typename T>
void ApplyStageInheritFor(cStage& stage) { ApplyStageInheritOf(stage, static_cast<T*>(nullptr)); }

// The placed objects inheriting from the stage palette (after the stage palette changed).
inline void RefreshStageInheritOf(cStage& s, cEdBlock*) { s.RefreshStageInheritBlocks(); }
inline void RefreshStageInheritOf(cStage& s, cEdChara*) { s.RefreshStageInheritCharas(); }
inline void RefreshStageInheritOf(cStage& s, cEdItem*) { s.RefreshStageInheritItems(); }
template <typename T>
void RefreshStageInheritFor(cStage& stage) { RefreshStageInheritOf(stage, static_cast<T*>(nullptr)); }
