/*
 * Gives the play code's operations simple weak bodies that note their calls in one shared log or
 * set a few fields of the object. The linker takes a normal definition over a weak one, so a test
 * that links the real operation runs that instead. The log lives as long as the program, so
 * entries stay until Clear is called on it.
 */
#include "CommandDoubles.h"

#include "play/ActionCommands.h"
#include "play/CharaObj.h"
#include "play/PresentCommands.h"
#include "play/ShotPattern.h"

#include <cmath>
#include <string>

#define WEAK __attribute__((weak))

CommandDoubleLog& Doubles()
{
    static CommandDoubleLog log;
    return log;
}

WEAK unsigned PauseThreadLoop(void* argument)
{
    const PlayScene& scene = *static_cast<PlayScene*>(argument);
    Doubles().waits.push_back(scene.m_Wait);
    Doubles().messagesDuringWait.push_back(scene.m_Messages.size());
    // Returns at once instead of looping, after noting the wait record and the message count.
    return 1;
}

WEAK void cModalWait::Set(int32_t kind, int32_t keyWait, int32_t countDown, int32_t noLock)
{
    m_nKind = kind;
    m_nKeyWait = keyWait;
    m_nCountDown = countDown;
    // The lock of 10 needs a key wait, kind 1 and noLock 0 together; otherwise there is none.
    m_nKeyLock = keyWait != 0 && kind == 1 && noLock == 0 ? 10 : 0;
}

WEAK int PlayScene::IsPlaceBlocked(const cCharaObj& /*chara*/)
{
    return Doubles().placeBlocked;
}

WEAK void cScrollAxis::SetAutoSpeed(int32_t on, int32_t speed)
{
    m_bAutoScroll = on != 0 ? 1 : 0;
    // The speed comes in tenths: 5 gives 0.5.
    m_dAutoSpeed = on != 0 ? speed * 0.1 : 0.0;
}

// Options 0 and 1 by the facing; the others as they are.
WEAK int32_t cCharaObj::ResolveDir(int32_t option)
{
    // Options 0 and 1 are opposites: with m_nDir 1 they give 3 and 2, otherwise 2 and 3.
    if (option == 0)
        return m_nDir == 1 ? 3 : 2;
    if (option == 1)
        return m_nDir == 1 ? 2 : 3;
    return option;
}

WEAK void OperateStatus(cCharaObj& chara, cEdCommand& command)
{
    Doubles().status.push_back(std::to_string(chara.m_nId) + ":" + std::to_string(command.m_params.CheckedAt(0)));
}

WEAK void FireShot(std::list<cShotObj>* /*shots*/, cCharaObj& /*firer*/, cCommandRun& /*run*/, cEdShot& /*def*/)
{
    ++Doubles().fired;
}

WEAK void SummonCharaByCommand(cCharaObj& /*summoner*/, cCommandRun& /*run*/, cEdShot& /*def*/)
{
    ++Doubles().summonedCharas;
}

WEAK void SummonItemByCommand(cCharaObj& /*summoner*/, cCommandRun& /*run*/, cEdShot& /*def*/)
{
    ++Doubles().summonedItems;
}

WEAK void SummonBlockByCommand(cCharaObj& /*summoner*/, cCommandRun& /*run*/, cEdShot& /*def*/)
{
    ++Doubles().summonedBlocks;
}

WEAK void cMessageObj::FormatText(const std::string& text)
{
    m_strText = text;
}

WEAK void cMessageObj::MeasureText()
{
    // Counts bytes, not characters: with the default 8, a text of 5 bytes measures 8 * 5 + 2 = 42.
    m_nWidth = Doubles().textWidthPerChar * static_cast<int32_t>(m_strText.size()) + 2;
    m_nHeight = 18;
}

WEAK void cMessageObj::Release()
{
    ++Doubles().released;
}

WEAK void cEffectRun::StartScrEffect(int16_t effect, int32_t mode, int32_t repeat)
{
    m_nEffect = effect;
    m_nMode = mode;
    m_bRepeat = repeat;
    Doubles().scrEffects.push_back(effect);
}

WEAK int32_t PercentOf(int32_t value, int32_t percent)
{
    // Rounds to the nearest whole number, halves away from zero: 30 percent of 25 is 7.5 and gives
    // 8.
    return static_cast<int32_t>(std::lround(value * percent * 0.01));
}

WEAK int EvalCode(const std::string& text, cCharaObj& /*chara*/)
{
    Doubles().code.push_back(text);
    // Reports success without evaluating, so callers go on as after a good statement.
    return 1;
}

WEAK void RequestBgm(int32_t bgm, int32_t parameter)
{
    Doubles().bgm.emplace_back(bgm, parameter);
}

WEAK void RequestSound(int32_t sound)
{
    Doubles().systemSounds.push_back(sound);
}

WEAK void cShotObj::Init(int32_t id, cCharaObj& firer, int32_t kind, cEdShot& def, const cShotParams& params)
{
    m_nId = id;
    m_bIsShot = kind == CMD_SHOT ? 1 : 0;
    m_Def = def;
    m_pTarget = firer.m_pTarget;
    m_nHitW = params.w;
    m_nHitH = params.h;
}

WEAK void AddShotToScene(const cShotObj& shot)
{
    // Appends a copy, so later changes to the caller's shot do not reach the scene; g_pPlayScene
    // must be set.
    g_pPlayScene->m_Shots.push_back(shot);
}

WEAK void cScreenColor::Start(uint8_t red, uint8_t green, uint8_t blue, int32_t strength, int32_t ret, int32_t time,
                              int32_t flash, int32_t repeats)
{
    m_byRed = red;
    m_byGreen = green;
    m_byBlue = blue;
    m_nStrength = strength;
    m_bReturn = ret;
    m_nDuration = time * 6;
    m_bFlash = flash;
    m_nRepeats = repeats;
    m_bActive = 1;
}
