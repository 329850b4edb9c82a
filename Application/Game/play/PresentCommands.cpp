/*
 * Carries out the commands that put messages, effects, colours and backgrounds on the screen or
 * ask for sound and music. A Cmd function unpacks the command of a flow run and hands it to the
 * matching Do function, which reads the numbered parameters and changes the shared PlayScene or
 * the current stage, or sends a request. The Do functions here return 0 on each path, and the Cmd
 * functions drop that value. A message or effect that pauses sets the scene's wait first and then
 * stays inside RunModalWait, so its handler returns after the wait.
 */
#include "play/PresentCommands.h"

#include "app/GameRequests.h"
#include "draw/DrawContext.h"
#include "draw/VirtualBackBuffer.h"
#include "globals/GameGlobals.h"
#include "play/ActionCommands.h"
#include "play/CharaObj.h"
#include "play/CommandTable.h"
#include "play/ModalWait.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageSetup.h"
#include "play/StatusOps.h"

#include <iterator>

namespace {

int32_t Param(const cEdCommand& command, int32_t index)
{
    return command.m_params.CheckedAt(index);
}

// Goes into the ReportBadIndex call alone; nothing here computes an address from it.
constexpr int32_t kEffectRecordSize = 100;

// DoEffect passes the command's parameter 1 on as this type without converting it, so the order of
// the names is fixed by the stored data.
enum EffectPosType : int32_t { kPosScreenCentre, kPosCharaCentre, kPosHeroCentre, kPosScreenCell, kPosStageCell };

// Message parameters.
enum MessageParam : int32_t {
    kMsgAnchor = 0,
    kMsgCellX = 1,
    kMsgCellY = 2,
    kMsgOffsetX = 3,
    kMsgOffsetY = 4,
    kMsgKeepInside = 5,
    kMsgDisplay = 6,
    // Multiplied by 6 wherever it is used, so a stored 15 becomes 90.
    kMsgTime = 7,
    kMsgPause = 8,
    kMsgFormat = 9,
    kMsgFixed = 10,
    kMsgRefresh = 11,
    // kMsgId counts only while this is non-zero; without it each message is added as a new one.
    kMsgIdFlag = 12,
    kMsgId = 13,
    kMsgFrame = 14,
    // Works together with kMsgIdFlag: without an id there is nothing to look up, and the command
    // ends without a message.
    kMsgErase = 15,
    kMsgRefreshPeriod = 16,
};
constexpr int32_t kSoundMessageOpens = 11;  // a waiting message opens a new window

enum MessageDisplay : int32_t { kUntilKey = 0, kUntilStageEnd = 1, kForTime = 2 };

// The character a message is placed against: itself for anchors 1 to 3, the hero for 4
// to 6.
int32_t MessageTargetId(const cCharaObj& chara, int32_t anchor)
{
    if (anchor >= 1 && anchor <= 3)
        return chara.m_nId;
    if (anchor >= 4 && anchor <= 6)
        return Player.CheckedAt(0).m_nId;
    return 0;
}

// The window size a message of `command` would have.
void MeasureMessage(const cEdCommand& command, int32_t& w, int32_t& h)
{
    // The probe never enters the scene's list. It gets just the fields set here before measuring,
    // so a new property that changes the window size must be set here too, or DoMessage compares
    // the wrong size.
    cMessageObj probe;
    probe.m_nKind = kMessageText;
    probe.m_bFrameStyle = Param(command, kMsgFrame);
    probe.m_strText = Param(command, kMsgFormat) ? cMessageObj::FormatText(command.m_strText) : command.m_strText;
    probe.MeasureText();
    w = probe.m_nWidth;
    h = probe.m_nHeight;
}

// Fills a new or a reused message from the parameters. The target id is looked up now, so it names
// the hero or character of this moment; `reset` is 1 for a reused message and 0 for a new one.
void SetMessage(cMessageObj& message, cCharaObj& chara, const cEdCommand& command, int32_t chain, int32_t reset)
{
    message.Set(kMessageText, command.m_strText, 0, 0, 0, Param(command, kMsgAnchor), Param(command, kMsgCellX),
                Param(command, kMsgCellY), Param(command, kMsgOffsetX), Param(command, kMsgOffsetY),
                Param(command, kMsgKeepInside), Param(command, kMsgFixed), Param(command, kMsgDisplay),
                Param(command, kMsgTime) * 6, Param(command, kMsgPause), MessageTargetId(chara, Param(command, kMsgAnchor)),
                chain, Param(command, kMsgFormat), Param(command, kMsgRefresh), Param(command, kMsgRefreshPeriod),
                Param(command, kMsgFrame), Param(command, kMsgIdFlag), Param(command, kMsgId), reset);
}

}  // namespace

// Adding the scroll position turns screen dots into stage dots. With a scroll of 100, w = 64 and
// dx = 0, the screen centre type gives x = 100 + 320 - 32 = 388. An unknown type leaves x and y as
// the caller had them.
void CalcEffectPos(double& x, double& y, int32_t w, int32_t h, cCharaObj& chara, int32_t type, int32_t cellX,
                   int32_t cellY, int32_t dx, int32_t dy)
{
    const PlayScene& scene = *g_pPlayScene;
    const double sx = scene.m_ScrollX.m_dPos;
    const double sy = scene.m_ScrollY.m_dPos;
    switch (type) {
    case kPosScreenCentre:
        x = dx + sx + 320 - w / 2;
        y = dy + sy + 240 - h / 2;
        break;
    case kPosCharaCentre:
    case kPosHeroCentre: {
        const cCharaObj& c = type == kPosCharaCentre ? chara : Player.CheckedAt(0);
        x = dx + c.m_nScrLeft + c.m_nDrawW / 2 + sx - w / 2;
        y = dy + c.m_nScrTop + c.m_nDrawH / 2 + sy - h / 2;
        break;
    }
    case kPosScreenCell:
        // The cell types put the top left corner on the cell and ignore w and h, unlike the centre
        // types.
        x = sx + cellX * 32 + dx;
        y = sy + cellY * 32 + dy;
        break;
    case kPosStageCell:
        // A stage cell is fixed in the stage, so the scroll position is not added, but the border
        // cells before the stage are: cell 3 with a border of 2 starts at 5 * 32 = 160.
        x = (cellX + scene.m_ScrollX.m_nBorderCells) * 32 + dx;
        y = (cellY + scene.m_ScrollY.m_nBorderCells) * 32 + dy;
        break;
    default:
        break;
    }
}

// With an id, an existing message is erased, refilled or replaced; otherwise a new one goes to the
// end of the list. A pausing message is removed again after its wait, while one that does not
// pause stays in the scene's list on return.
int DoMessage(cCharaObj& chara, cEdCommand& command, int32_t chain)
{
    PlayScene& scene = *g_pPlayScene;
    // Leaves before anything is shown, so that no new modal wait begins once closing has been
    // asked for.
    if (scene.m_bCloseRequest)
        return 0;
    std::list<cMessageObj>& messages = scene.m_Messages;
    const bool erase = Param(command, kMsgErase) != 0;
    auto reused = messages.end();
    auto insertAt = messages.end();
    bool insert = false;
    if (Param(command, kMsgIdFlag)) {
        const int32_t id = Param(command, kMsgId);
        auto found = messages.begin();
        // Both tests are needed: a message without the id flag may hold the same number and must
        // not match. The first match wins.
        while (found != messages.end() && !(found->m_bIdFlag && found->m_nIdValue == id))
            ++found;
        if (found == messages.end()) {
            if (erase)
                return 0;
        } else if (erase) {
            found->ReleaseSurface();
            messages.erase(found);
            return 0;
        } else {
            int32_t w = 0;
            int32_t h = 0;
            MeasureMessage(command, w, h);
            // The same size lets the existing message be refilled in place. Any other size needs a
            // new message, since the old one's surface is given up.
            if (w == found->m_nWidth && h == found->m_nHeight) {
                reused = found;
            } else {
                found->ReleaseSurface();
                // erase returns the position after the removed message, so the replacement takes
                // the same place in the list order.
                insertAt = messages.erase(found);
                insert = true;
            }
        }
    } else if (erase) {
        return 0;
    }

    // Stays valid through the wait even if other messages are added or removed, because std::list
    // keeps iterators to the remaining elements.
    std::list<cMessageObj>::iterator shown;
    if (reused != messages.end()) {
        SetMessage(*reused, chara, command, chain, 1);
        shown = reused;
    } else {
        cMessageObj message;
        SetMessage(message, chara, command, chain, 0);
        shown = messages.insert(insert ? insertAt : messages.end(), message);
    }

    if (!Param(command, kMsgPause))
        return 0;
    const int32_t display = Param(command, kMsgDisplay);
    if (display == kUntilKey) {
        scene.m_Wait.Set(1, 1, 0, chain);
        // A chained message continues one opened before, so the opening sound is left out.
        if (!chain)
            g_pPlayHost->RequestSound(kSoundMessageOpens);
    } else if (display == kForTime) {
        scene.m_Wait.Set(1, 0, Param(command, kMsgTime) * 6, chain);
    }
    RunModalWait(scene);
    // The surface has to go first, as the iterator is dead after erase.
    shown->ReleaseSurface();
    messages.erase(shown);
    return 0;
}

void CmdMessage(cCharaObj& chara, cCommandRun& run)
{
    cFlowRun* flow = g_pPlayScene->m_pRunFlow;
    DoMessage(chara, *run.m_lpCommand, flow != nullptr ? flow->m_bMessageChain : 0);
}

// Number 0 removes all running effects. Otherwise an effect object is built from the database
// record, placed and added, and parameter 7 decides whether the command waits for it.
int DoEffect(cCharaObj& chara, cEdCommand& command)
{
    PlayScene& scene = *g_pPlayScene;
    if (scene.m_bCloseRequest)
        return 0;
    const int32_t number = Param(command, 0);
    if (number == 0) {
        scene.m_Effects.clear();
        return 0;
    }
    // Starts at the first record, so that if ReportBadIndex returns for a bad number, the size and
    // frame times below still come from a record.
    const cEdEffect* def = &Database.m_Effects.front();
    if (number >= 0 && static_cast<size_t>(number) < Database.m_Effects.size())
        def = &Database.m_Effects[static_cast<size_t>(number)];
    else
        ReportBadIndex('V', number, static_cast<int32_t>(Database.m_Effects.size()), kEffectRecordSize);
    cEffectObj effect;
    effect.m_nEffect = number;
    effect.m_nWidth = PercentOf(def->m_nWidth, Param(command, 6));
    effect.m_nHeight = PercentOf(def->m_nHeight, Param(command, 6));
    // Needs the width and height after the percentage, because the centre types subtract half of
    // them.
    CalcEffectPos(effect.m_dX, effect.m_dY, effect.m_nWidth, effect.m_nHeight, chara, Param(command, 1),
                  Param(command, 2), Param(command, 3), Param(command, 4), Param(command, 5));
    effect.m_bScaled = def->m_nWidth != effect.m_nWidth ? 1 : 0;
    effect.m_nValue = Param(command, 7);
    effect.SetAnime(number);
    scene.m_Effects.push_back(effect);
    if (!Param(command, 7))
        return 0;
    int32_t tenths = 0;
    for (const cEdEffectFrame& frame : def->m_Frames)
        tenths += frame.m_nTime;
    // The frame times are added up and multiplied by 6: frames of 5 and 10 give 15, passed on as
    // 90. The effect is not removed here after the wait.
    scene.m_Wait.Set(2, 0, tenths * 6, 0);
    RunModalWait(scene);
    return 0;
}

void CmdEffect(cCharaObj& chara, cCommandRun& run)
{
    DoEffect(chara, *run.m_lpCommand);
}

int DoCharaEffect(cCharaObj& chara, cEdCommand& command)
{
    chara.m_EffectRun.StartCharaEffect(static_cast<int16_t>(Param(command, 0)), Param(command, 1), Param(command, 2));
    return 0;
}

void CmdCharaEffect(cCharaObj& chara, cCommandRun& run)
{
    DoCharaEffect(chara, *run.m_lpCommand);
}

int DoScrEffect(cCharaObj& /*chara*/, cEdCommand& command)
{
    cEffectRun& run = g_pPlayScene->m_ScrEffect;
    run.StartScrEffect(static_cast<int16_t>(Param(command, 0)), Param(command, 1), Param(command, 2));
    // Tested after the start, when the run shows whether an effect is active. With none, the
    // virtual back buffer is switched off, but only under Direct3D and if it is in use.
    if (run.m_nEffect == 0 && bDDUseD3D && lpDTCon != nullptr && lpDTCon->bVirBackBuffer)
        DDUseVirtualBackBuffer(0);
    return 0;
}

void CmdScrEffect(cCharaObj& chara, cCommandRun& run)
{
    DoScrEffect(chara, *run.m_lpCommand);
}

int DoScreenColor(cCharaObj& /*chara*/, cEdCommand& command)
{
    g_pPlayScene->m_ScreenColor.Start(static_cast<uint8_t>(Param(command, 0)), static_cast<uint8_t>(Param(command, 1)),
                                      static_cast<uint8_t>(Param(command, 2)), Param(command, 3), Param(command, 4),
                                      Param(command, 5), Param(command, 6), Param(command, 7));
    return 0;
}

void CmdScreenColor(cCharaObj& chara, cCommandRun& run)
{
    DoScreenColor(chara, *run.m_lpCommand);
}

int DoChangeBack(cCharaObj& /*chara*/, cEdCommand& command)
{
    const int32_t number = Param(command, 0);
    CheckedVector<cStageBackground>& backs = CurStage.m_Backgrounds;
    // Background numbers count from 1, so 1 is index 0 and the last valid number equals the size.
    // Others are ignored without a report.
    if (number <= 0 || static_cast<size_t>(number) > backs.size())
        return 0;
    // A reference into CurStage, so the change is made in the stage's own record and a later
    // toggle starts from it.
    int32_t& visible = backs[static_cast<size_t>(number - 1)].m_bShowAtStart;
    switch (Param(command, 1)) {
    case 0:
        visible = 1;
        break;
    case 1:
        visible = 0;
        break;
    case 2:
        visible = !visible;
        break;
    default:
        break;
    }
    return 0;
}

void CmdChangeBack(cCharaObj& chara, cCommandRun& run)
{
    DoChangeBack(chara, *run.m_lpCommand);
}

int DoSound(cCharaObj& chara, cEdCommand& command)
{
    if (command.m_bSoundOnScreenOnly && !chara.m_bOnScreen)
        return 0;
    RequestDbSound(static_cast<int16_t>(Param(command, 0)));
    return 0;
}

void CmdSound(cCharaObj& chara, cCommandRun& run)
{
    DoSound(chara, *run.m_lpCommand);
}

int DoBgm(cCharaObj& /*chara*/, cEdCommand& command)
{
    const StageSetupLinks* links = g_pPlayScene->m_pSetupLinks;
    // Without setup links or a window there is nobody to take the request, and the command does
    // nothing.
    if (links != nullptr && links->window != nullptr)
        RequestBgm(*links->window, Param(command, 0), Param(command, 1));
    return 0;
}

void CmdBgm(cCharaObj& chara, cCommandRun& run)
{
    DoBgm(chara, *run.m_lpCommand);
}

// A new Cmd function needs a line here to be tied to its command code.
void InstallPresentationCommands()
{
    RegisterCommandHandler(CMD_MESSAGE, CmdMessage);
    RegisterCommandHandler(CMD_EFFECT, CmdEffect);
    RegisterCommandHandler(CMD_CHARA_EFFECT, CmdCharaEffect);
    RegisterCommandHandler(CMD_SCR_EFFECT, CmdScrEffect);
    RegisterCommandHandler(CMD_PICTURE, CmdPicture);
    RegisterCommandHandler(CMD_SCREEN_COLOR, CmdScreenColor);
    RegisterCommandHandler(CMD_CHANGE_BACK, CmdChangeBack);
    RegisterCommandHandler(CMD_SOUND, CmdSound);
    RegisterCommandHandler(CMD_BGM, CmdBgm);
}
