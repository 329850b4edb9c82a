#pragma once
#include "play/CharaObj.h"
#include "play/ItemObj.h"

#include <cstdint>

// Every running character but the hero: enemies, allies, block characters and
// summoned characters. It moves over the whole stage and carries an item.
class cNpcObj : public cCharaObj {
public:
    int32_t m_bInRange = 0;
    int32_t m_bRunsThisStep = 0;
    cItemObj m_Item;            // image number 0: carries nothing
    int32_t m_nMarkCount = 0;
    int32_t m_bIgnoreX = 0;
    int32_t m_bIgnoreY = 0;
    int32_t m_bStarted = 0;

    cNpcObj() = default;
    // The character part through cCharaObj::AssignChara, then the members above.
    cNpcObj(const cNpcObj& other) = default;
    cNpcObj& operator=(const cNpcObj& other) = default;
    ~cNpcObj() override = default;

    // `item` may be null.
    void Create(int32_t id, const cEdChara& def, const cItemObj* item, double x, double y, int16_t cloneNo);

    void ScaleHitBoxes(int32_t factor) override;
    void UpdateBoxesX() override;
    void UpdateBoxesY() override;
    cItemObj* GetCarriedItem() override { return &m_Item; }
    int ClampX() override { return cFieldObj::ClampX(kClampWholeStage); }
    int ClampY() override { return cFieldObj::ClampY(kClampWholeStage); }
    int MoveX() override;
    int MoveY() override;
    int Update(int32_t dying) override;
    void Jump(cCommandRun& run) override;

    // Activation for this step; `groupFlags` are the play scene's 60 group flags.
    int UpdateActiveByRange(CheckedVector<uint8_t>& groupFlags);
    int UpdateActiveByGroup(CheckedVector<uint8_t>& groupFlags);
    // The blinking picture of the carried item over the character.
    void DrawCarriedMark(DDSURFACEDATA* target);
};
