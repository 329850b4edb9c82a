/*
 * Sets up a character other than the hero and carries it through each logic step. Create turns a
 * character definition into a hit rectangle and collision boxes. In a step the two activity calls
 * come first, then Update runs the flow and sets speeds, and MoveX and MoveY apply them and return
 * codes that PlayFrame reads as death or removal. The activity calls share the group flags, so
 * UpdateActiveByRange must finish for the whole list before UpdateActiveByGroup starts.
 */
#include "play/NpcObj.h"

#include "app/GameRequests.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

void cNpcObj::Create(int32_t id, const cEdChara& def, const cItemObj* item, double x, double y, int16_t cloneNo)
{
    cEdChara copy = def;
    if (copy.m_cGiant == 0)
        copy.m_cGiant = 1;
    cCharaObj::Init(&copy, x, y, cloneNo);

    const cStage& stage = CurStage;
    const bool flying = m_Def.m_cFlight != 0;
    int32_t w = 32;
    int32_t h = 32;
    int32_t hotX = 0;
    int32_t hotY = 0;
    if (!IsBlockChara()) {
        const HitRange& size = flying ? stage.m_EnemyFlyBlock : stage.m_EnemyWalkBlock;
        const int32_t bottom = flying ? stage.m_nEnemyFlyBlockPos : stage.m_nEnemyWalkBlockPos;
        w = size.width;
        h = size.height;
        // Centres the rectangle in the 32-dot cell; a non-zero position setting rests it on the
        // cell's bottom instead. A size of 24 by 28 gives hotX 4, and hotY 4 at the bottom or 2
        // when centred.
        hotX = (32 - w) / 2;
        hotY = bottom != 0 ? 32 - h : (32 - h) / 2;
    }
    cFieldObj::Init(id, def.m_cControl, def.m_cPlayer, def.m_cFaction, m_Def.m_wGraphic, nullptr, 0, hotX, hotY, w, h, 32,
                    32, m_Def.m_cFacingRight, m_Def.m_cFlight, cloneNo);

    const HitRange& shotSize = stage.m_EnemyShot;
    if (IsBlockChara()) {
        m_BoxChara.Set(0, 0, 0, 0);
        m_BoxShot.Set(0, 0, 32, 32);
    } else {
        switch (m_Def.m_cBodyHitRange) {
        case 0: {
            const HitRange& size = flying ? stage.m_EnemyFlyChara : stage.m_EnemyWalkChara;
            const int32_t bottom = flying ? stage.m_nEnemyFlyCharaPos : stage.m_nEnemyWalkCharaPos;
            SetHitBox(bottom != 0, size.width, size.height);
            break;
        }
        case 1:
            SetHitBox(0, shotSize.width, shotSize.height);
            break;
        case 2:
            SetHitBox(0, stage.m_EnemyShotChara.width, stage.m_EnemyShotChara.height);
            break;
        case 3:
            SetHitBox(0, m_nDrawW, m_nDrawH);
            break;
        default:
            break;
        }
        // Box offsets count from the hit rectangle's corner, so the hot offset is taken off. With
        // width 16 and m_nHotX 4, 16 - 8 - 4 = 4, which is dot 8 of the cell and keeps the box
        // centred there.
        m_BoxShot.Set(16 - shotSize.width / 2 - m_nHotX, 16 - shotSize.height / 2 - m_nHotY, shotSize.width,
                      shotSize.height);
    }

    SetSizeFactor(def.m_cGiant == 0 ? 1 : def.m_cGiant, 1);
    m_bRunsThisStep = 0;
    m_nMarkCount = 0;
    if (item != nullptr)
        m_Item = *item;
    else
        m_Item.m_nImage = 0;

    static const int32_t kIgnore[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // The two bits of the range pick the axes to ignore: 2 ignores X and still checks Y. A value
    // outside 0 to 3 falls back to 0, which checks both.
    const int32_t range = m_Def.m_cActionRange >= 0 && m_Def.m_cActionRange < 4 ? m_Def.m_cActionRange : 0;
    m_bIgnoreX = kIgnore[range][0];
    m_bIgnoreY = kIgnore[range][1];
    m_bStarted = 0;

    m_Anime.SetAnime(flying ? 0 : 1, 1);
    BuildFlows(m_Def.m_flows, m_nDir, 0, 0);
}

void cNpcObj::ScaleHitBoxes(int32_t factor)
{
    // Block characters take the full hit rectangle for both boxes whatever the factor, which also
    // replaces the empty character box set in Create.
    if (IsBlockChara()) {
        for (cHitBox* box : {&m_BoxChara, &m_BoxShot}) {
            box->offsetX = box->offsetY = 0;
            box->w = m_nHitW;
            box->h = m_nHitH;
        }
        return;
    }
    m_BoxChara.Scale(factor);
    m_BoxShot.Scale(factor);
}

void cNpcObj::UpdateBoxesX()
{
    m_BoxChara.UpdateX(m_dX);
    m_BoxShot.UpdateX(m_dX);
}

void cNpcObj::UpdateBoxesY()
{
    m_BoxChara.UpdateY(m_dY);
    m_BoxShot.UpdateY(m_dY);
}

int cNpcObj::MoveX()
{
    // An impact replaces the speed, while a drive is added to what Update set, such as the
    // auto-scroll speed.
    if (m_dImpactX != 0) {
        m_dVx = m_dImpactX;
    } else if (m_dDriveX != 0) {
        Decelerate(m_dDriveX, m_bBrakeX);
        m_dVx += m_dDriveX;
    }
    const int result = ApplySpeedX(kClampWholeStage);
    ClampX();
    return result == 3 ? 4 : result;
}

int cNpcObj::MoveY()
{
    ApplyImpactY();
    if (m_dImpactY == 0 && IsFlying() && m_dDriveY != 0) {
        Decelerate(m_dDriveY, m_bBrakeY);
        m_dVy += m_dDriveY;
    }
    const int result = ApplySpeedY(kClampWholeStage);
    ClampY();
    // A flyer gets 8, which removes it, where a walker gets 7, which kills it; MoveThroughBlocks
    // tells the two apart.
    if (IsFlying())
        return result == 3 || result == 6 ? 8 : result;
    return result == 5 || result == 6 ? 7 : result;
}

int cNpcObj::Update(int32_t dying)
{
    PlayScene& scene = *g_pPlayScene;
    scene.m_pRunChara = this;
    scene.m_bCheckDeaths = 0;

    const bool flying = IsFlying();
    if (SystemData.m_bCompatAutoScroll || !m_bFollowScroll) {
        // A walker's m_dVy is left alone, since a jump or fall carries it from step to step.
        m_dVx = 0;
        if (flying)
            m_dVy = 0;
    } else {
        m_dVx = scene.m_ScrollX.m_bLimited ? 0.0 : scene.m_ScrollX.m_dAutoSpeed;
        if (flying)
            m_dVy = scene.m_ScrollY.m_bLimited ? 0.0 : scene.m_ScrollY.m_dAutoSpeed;
    }

    m_bHoldGravity = 0;
    m_bBrakeX = m_bBrakeY = 1;
    m_bHidden = 0;
    m_bAnimeSet = 0;
    if (m_nModeChangeWait > 0)
        --m_nModeChangeWait;

    if (RunFlowStep(dying, 1))
        return 1;
    scene.m_pRunChara = nullptr;
    scene.m_pRunFlow = nullptr;
    scene.m_pRunCommand = nullptr;
    ServeFlowRequests();

    if (!m_bAnimeSet && m_dDriveX == 0 && m_dDriveY == 0) {
        const int32_t standing = flying ? 2 : 0;
        if (m_Anime.Anime() != standing)  // a standing animation already running goes on
            m_Anime.SetAnime(standing, 1);
    }
    return m_nHp <= 0 ? 1 : 0;
}

void cNpcObj::Jump(cCommandRun& run)
{
    // Refused while falling, after the rise has ended, under an impact or with air steps counted;
    // the sound and the speed are then left alone too.
    if (m_bFalling || m_bRiseEnded || m_bImpact || m_nAirSteps != 0)
        return;
    RequestDbSound(run.m_lpCommand->m_wSound);
    m_dVy = run.m_dSpeed;
    m_bJumping = m_bInAir = 1;
    m_bRiding = 0;
}

int cNpcObj::UpdateActiveByRange(CheckedVector<uint8_t>& groupFlags)
{
    if (!IsInActivityRange(m_bIgnoreX, m_bIgnoreY)) {
        m_bInRange = 0;
        return 0;
    }
    m_bInRange = 1;
    if (m_Def.m_bHasGroup)
        groupFlags.CheckedAt(m_Def.m_wGroup) = 1;
    return 1;
}

int cNpcObj::UpdateActiveByGroup(CheckedVector<uint8_t>& groupFlags)
{
    const bool walking = !IsFlying();
    // A walker also runs outside the range during a jump, or in a fall once it has started; one
    // that never started does not run just because it falls.
    const bool accepted = m_bInRange || (m_Def.m_bHasGroup && groupFlags.CheckedAt(m_Def.m_wGroup)) ||
                          (walking && m_bJumping) || (walking && m_bStarted && m_bFalling);
    if (!accepted)
        return 0;
    m_bStarted = 1;
    // With judge 1 the first accepted step sets both ignore flags, which later range tests then
    // receive.
    if (m_Def.m_cActionJudge == 1)
        m_bIgnoreX = m_bIgnoreY = 1;
    UpdateScreenRect();
    return 1;
}
