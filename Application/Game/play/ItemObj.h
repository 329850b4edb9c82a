#pragma once
#include "data/Item.h"
#include "play/FieldObj.h"

#include <cstdint>

struct DDSURFACEDATA;

// An item on the stage during play, or the item a character carries.
class cItemObj : public cFieldObj {
public:
    cEdItem m_Def;
    int32_t m_bCarried = 0;

    cItemObj() = default;
    cItemObj(const cItemObj&) = default;
    cItemObj& operator=(const cItemObj&) = default;
    ~cItemObj() override = default;

    // Sets the item up from a definition; a carried item is active at once and keeps
    // size factor 1.
    void SetFromDef(int32_t id, const cEdItem& def, int32_t carried);
    // Puts the item on a stage cell, the bottom of its picture on the cell's bottom.
    void PlaceAtCell(int32_t column, int32_t row);
    void KeepFeetOnResize(int32_t factor, int32_t oldFactor) override;
    void Draw(DDSURFACEDATA* target, int32_t frozen);
};

class cCharaObj;

// Take modes of an item definition.
enum ItemPickup : int32_t {
    kPickupOnce = 0,
    kPickupEveryContact = 1,
    kPickupNever = 2,
};

// Gives an item to a character: its message and sound, then its command list on the
// character. 0 for no item, an empty or untakeable one, or one not active.
int GiveItem(cItemObj* item, cCharaObj* chara);
