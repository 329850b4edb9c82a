// Stand-ins for the passes of the play that its library does not define yet (the
// suite's CMakeLists.txt finds which): each does nothing and reports nothing, except
// that a killed character is marked dead.
#include "play/CharaDraw.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#ifdef PENDING_RemoveDeadCharas
int PlayScene::RemoveDeadCharas() { return 0; }
#endif
#ifdef PENDING_ApplyFloorEffect
int PlayScene::ApplyFloorEffect(cHeroObj&) { return 0; }
#endif
#ifdef PENDING_CarryRider
int PlayScene::CarryRider(cCharaObj&, std::list<cNpcObj>&) { return 0; }
#endif
#ifdef PENDING_BlockCharaPass
int PlayScene::BlockCharaPass(cCharaObj&, std::list<cNpcObj>&) { return 0; }
#endif
#ifdef PENDING_TakeFloorBlockItem
int PlayScene::TakeFloorBlockItem(cHeroObj&) { return 0; }
#endif
#ifdef PENDING_DetectHits
int PlayScene::DetectHits(std::list<cNpcObj>&) { return 0; }
#endif
#ifdef PENDING_HeroTakesItems
int PlayScene::HeroTakesItems(cHeroObj&) { return 0; }
#endif
#ifdef PENDING_KillChara
int PlayScene::KillChara(cCharaObj& chara, std::list<cNpcObj>&)
{
    chara.m_bDead = 1;
    return 0;
}
#endif
#ifdef PENDING_DrawPictures
void PlayScene::DrawPictures(DDSURFACEDATA*, int32_t, int32_t) {}
#endif
#ifdef PENDING_CharaEffectHandlers
namespace {
int DrawNothing(cCharaObj&, DDSURFACEDATA*, cSpriteSrc*, int32_t, int32_t) { return 0; }
}  // namespace
CharaEffectHandler CharaEffectHandlers[kCharaEffectKindCount] = {
    DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing,
    DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing, DrawNothing};
#endif
