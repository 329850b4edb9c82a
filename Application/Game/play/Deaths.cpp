// The removal of dead characters. Kept apart from the hit passes: it needs the removal
// of a character from play (PlayScene::EraseChara) of the frame of play.
#include "globals/GameGlobals.h"
#include "play/HitPasses.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

int PlayScene::RemoveDeadCharas()
{
    cHeroObj& hero = Player.CheckedAt(0);
    if (hero.m_nHp <= 0) {
        RequestPlaySound(kSoundHeroDies);
        if (hero.Die() == 1) {
            EndStage();
            m_nState = 4;
        }
        return 1;
    }
    for (auto it = Charas.begin(); it != Charas.end();) {
        if (it->m_bErase) {
            it = EraseChara(it);
            continue;
        }
        // A character already dying stays for its death drawing; it is not killed again.
        if (it->m_nHp > 0 || it->m_bDead) {
            ++it;
            continue;
        }
        const int result = KillChara(*it, Charas);
        if (SystemData.m_bStatusDeathEffect) {
            if (result == kHitStageEnd) {
                EraseChara(it);
                return 1;
            }
            RequestPlaySound(kSoundDefeated);
            ++it;
        } else {
            it = EraseChara(it);
        }
        if (result != 0)
            return 1;
    }
    return 0;
}
