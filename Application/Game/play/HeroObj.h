#pragma once
#include "data/Command.h"
#include "play/CharaObj.h"
#include "play/ItemObj.h"

#include <cstdint>
#include <functional>
#include <list>

class cInputDev;

// The player's character.
class cHeroObj : public cCharaObj {
public:
    // A hit range drawn over the hero.
    struct HitDisplay {
        int32_t range = 0;   // 0 hit rectangle, 1 character box, 2 item box, 3 shot box
        int32_t mode = 0;    // 0 off, 1 filled, 2 frame
        int32_t color = 0;   // palette number
        int32_t x = 0;
        int32_t y = 0;
        int32_t w = 0;
        int32_t h = 0;
        int32_t frame = 0;   // 0 to 31
    };

    cInputDev* m_pInput = nullptr;
    int32_t m_nJumpHold = 0;
    int32_t m_bJumpReady = 0;
    int32_t m_bNoJump = 0;
    double m_dFloorRate = 0.0;
    int32_t m_bJumpChecked = 0;
    int32_t m_bNoDirKeys = 0;
    int32_t m_bNoButtons = 0;
    std::list<cItemObj*> m_Touching;
    int32_t m_nFloorKind = 0;
    double m_dFloorValue = 0.0;
    int32_t m_bFloorEffect = 0;
    int32_t m_nFloorCount = 0;
    cHitBox m_BoxItem;
    CheckedVector<HitDisplay> m_HitDisplay;
    CheckedVector<cEdCommand> m_DeferredFlowChanges;

    cHeroObj() = default;
    cHeroObj(const cHeroObj&) = default;
    cHeroObj& operator=(const cHeroObj&) = default;
    ~cHeroObj() override = default;

    // Sets the hero up from its placed definition at (x, y).
    void Create(int32_t id, const cEdChara& def, double x, double y);
    // Fly mode and the hit ranges that depend on it; with `scale` sizes and boxes are
    // multiplied by the size factor.
    void SetMotionMode(int32_t flyMode, int32_t scale);
    void BuildHitDisplay();

    void ScaleHitBoxes(int32_t factor) override;
    void UpdateBoxesX() override;
    void UpdateBoxesY() override;
    // The camera follows the hero; walking it stays in the stage area, flying in the
    // scroll range.
    int ClampX() override;
    int ClampY() override;
    int MoveX() override;
    int MoveY() override;
    int Update(int32_t dying) override;
    void Jump(cCommandRun& run) override;
    void UpdateScreenRect();

    // The hit ranges shown over the hero in this frame, largest first: `draw` gets the
    // display mode (1 filled, 2 frame), the screen rectangle and the palette colour,
    // which steps through four shades unless the palette itself cycles. Each shown
    // entry's frame counter then advances (0 to 31).
    void StepHitDisplay(int32_t paletteCycles,
                        const std::function<void(int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h,
                                                 int32_t colour)>& draw);
    // The 640 x 480 window of the sight mask (maskW x maskH, its hole at the centre)
    // that darkens the screen around the hero; false for sight kind 0.
    bool SightWindow(int32_t maskW, int32_t maskH, int32_t& x, int32_t& y) const;

    // The character drawing with the hit ranges over it, and the darkness outside the
    // hero's sight (the sight mask of the stage).
    void Draw(DDSURFACEDATA* target, int32_t frozen);
    void DrawSight(DDSURFACEDATA* target);

    bool IsNewItemContact(const cItemObj* item) const;
    void ForgetItemContact(const cItemObj* item);

private:
    // The block-contact size and hot spot for the current fly mode.
    void BlockRange(int32_t& w, int32_t& h, int32_t& hotX, int32_t& hotY) const;
    bool JumpKeyHeld() const;
};
