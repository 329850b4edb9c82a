#pragma once
#include "data/Database.h"
#include "data/EditState.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"

#include <cstdint>
#include <functional>
#include <string>

// The palette windows' operations on their lists without a window: the cell under a
// point, the selection and the pen, copy, paste, insert, delete, the number of entries
// and the data move. Definitions are addressed by position; moving entries never
// renumbers inheritance sources.

// What the palette operations and the definition edit touch.
struct PaletteProject {
    cStageEditState& state;
    cPrjOption& options;
    cStage& stage;
    cPalette& common;
    // The undo snapshot of the masked layers before a placed object changes; by default
    // pushed straight onto the stage edit state.
    std::function<void(int32_t mask)> saveUndo;
    // A refused operation (the list is full).
    std::function<void()> beep;
    // The database the previews draw with; none draws nothing.
    const cDatabase* database = nullptr;

    void SaveUndo(int32_t mask);
    void Beep() const;
};

enum PaletteFlag : int32_t { kCommonPalette = 0, kStagePalette = 1 };
enum PaletteKind : int32_t { kPaletteBlocks = 0, kPaletteCharas = 1, kPaletteItems = 2 };

constexpr int32_t kPaletteColumns = 8;
constexpr int32_t kPaletteCellDots = 32;
constexpr int32_t kPaletteMaxRows = 30;
// Entries after entry 0 that a list may hold.
constexpr int32_t kMaxPaletteEntries = 999;
// The index that appends.
constexpr int32_t kPaletteEnd = 999;

// The entry under a point of the drawing area; may be at or past the count.
int32_t PaletteCellAt(int32_t x, int32_t y, int32_t topRow);
// The last scroll position: (count - 1) / 8.
int32_t PaletteLastRow(int32_t count);

// The commands of the popup menu.
enum PalettePopupCommand : uint16_t {
    ID_PLT_EDIT = 40141,
    ID_PLT_CUT = 40142,
    ID_PLT_COPY = 40143,
    ID_PLT_PASTE = 40144,
    ID_PLT_DELETE = 40145,
    ID_PLT_INSERT_NEW = 40146,
    ID_PLT_INSERT_COPIED = 40147,
    ID_PLT_APPEND_COPIED = 40151,
    ID_PLT_APPEND_NEW = 40152,
};
// Whether a popup item is enabled for the clicked entry.
bool PalettePopupEnabled(uint16_t command, int32_t index, int32_t copyHeld, int32_t cut);

// The operations of one palette list (palette flag, kind).
class cPaletteModel {
public:
    cPaletteModel(PaletteProject& project, int32_t palette, int32_t kind);

    int32_t Palette() const { return m_nPalette; }
    int32_t Kind() const { return m_nKind; }
    int32_t GetCount() const;
    std::string NameAt(int32_t index) const;
    bool SelectionIsHere() const;

    // The selection becomes the entry when it exists, and the pen takes it.
    bool SelectAt(int32_t index);
    void TakeSelection();

    void CopyEntry(int32_t index);
    // "切り取り" (cut 1) and "コピー" (cut 0) of the entry.
    void CopyCommand(int32_t index, int32_t cut);
    void PasteEntry(int32_t index);
    // False (with a beep) when the list already holds 999 entries after entry 0.
    bool InsertNewEntry(int32_t index);
    // `other`: the list of the same kind in the other palette, for a cut taken there.
    bool InsertCopiedEntry(int32_t index, cPaletteModel& other);
    void DeleteEntry(int32_t index);

    // "データ数": entries after entry 0, 1 .. 999; the list grows or shrinks at its end.
    void SetCount(int32_t count);
    // After a command: both palettes validated with inheritance, the pen retaken.
    void Refresh();
    void SetModified();

    PaletteProject& Project() { return m_Project; }

private:
    PaletteProject& m_Project;
    int32_t m_nPalette;
    int32_t m_nKind;
};

// The stage and the common palette validated with inheritance re-applied, against the
// lists' present sizes.
void ValidateWithInheritance(PaletteProject& project);

// The data move dialog's operations.
enum DataMoveOp : int32_t { kDataMove = 0, kDataCopyInsert = 1, kDataDelete = 2 };

template <typename T>
void MoveEntries(CheckedVector<T>& list, int32_t first, int32_t last, int32_t destination, int32_t op)
{
    const int32_t n = last - first + 1;
    if (n <= 0 || first < 1 || static_cast<size_t>(last) >= list.size())
        return;
    auto at = [&list](int32_t i) { return list.begin() + i; };
    if (op == kDataMove) {
        if (destination >= first && destination <= last + 1)
            return;
        CheckedVector<T> moved;
        moved.assign(at(first), at(last + 1));
        list.erase(at(first), at(last + 1));
        const int32_t base = destination < first ? destination : destination - n;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t to = base + i;
            if (static_cast<size_t>(to) >= list.size())
                list.push_back(moved[static_cast<size_t>(i)]);
            else
                list.insert(at(to), moved[static_cast<size_t>(i)]);
        }
    } else if (op == kDataCopyInsert) {
        CheckedVector<T> copies;
        copies.assign(at(first), at(last + 1));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t to = destination + i;
            if (to < 0 || static_cast<size_t>(to) >= list.size())
                list.push_back(copies[static_cast<size_t>(i)]);
            else
                list.insert(at(to), copies[static_cast<size_t>(i)]);
        }
    } else if (op == kDataDelete) {
        list.erase(at(first), at(last + 1));
    }
}

// The whole OK of the data move dialog on a palette list: the move, the selection kept
// inside the list, the stage's inheritance brought up to date, the copy dropped and the
// modified flag set.
void RunDataMove(cPaletteModel& model, int32_t first, int32_t last, int32_t destination, int32_t op);
