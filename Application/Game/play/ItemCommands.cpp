/*
 * Carries out one flow command by looking up its kind in a table of handlers that share one
 * signature. A non-zero result stops the command list, so most handlers return 0 and drop what the
 * called function gave. Changes to flows are the special case: while the hero's flows run they are
 * queued in the hero, and its Update applies them afterwards through DoChangeFlows.
 */
#include "play/ItemCommands.h"

#include "play/ActionCommands.h"
#include "play/CharaObj.h"
#include "play/CodeExec.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/PresentCommands.h"
#include "play/StatusOps.h"

namespace {

enum FlowChangeOp : int32_t {
    kFlowAdd = 0,
    kFlowReplace = 1,
    kFlowDelete = 2,
};

int FlowCmdNone(cCharaObj& /*chara*/, cEdCommand& /*command*/)
{
    return 0;
}

int FlowCmdStageClear(cCharaObj& chara, cEdCommand& command)
{
    // The result is passed on, so clearing the stage can stop the list.
    return DoStageClear(chara, command);
}

int FlowCmdMessage(cCharaObj& chara, cEdCommand& command)
{
    // The flag is handed over before it is set, so later messages see 1 until something clears it.
    DoMessage(chara, command, g_pPlayScene->m_bItemMessage);
    g_pPlayScene->m_bItemMessage = 1;
    return 0;
}

int FlowCmdStatus(cCharaObj& chara, cEdCommand& command)
{
    OperateStatus(chara, command);
    return 0;
}

int FlowCmdCode(cCharaObj& chara, cEdCommand& command)
{
    DoCode(chara, command);
    return 0;
}

// The kinds whose result does not stop the list.
template <int (*Do)(cCharaObj&, cEdCommand&)>
int FlowCmdIgnoringResult(cCharaObj& chara, cEdCommand& command)
{
    Do(chara, command);
    return 0;
}

// Each alias is a separate instance of the template and fits straight into the table below.
constexpr FlowCommandHandler FlowCmdGameWait = FlowCmdIgnoringResult<DoGameWait>;
constexpr FlowCommandHandler FlowCmdWarp = FlowCmdIgnoringResult<DoWarp>;
constexpr FlowCommandHandler FlowCmdSetTarget = FlowCmdIgnoringResult<DoSetTarget>;
constexpr FlowCommandHandler FlowCmdStatus2 = FlowCmdIgnoringResult<DoStatus2>;
constexpr FlowCommandHandler FlowCmdGetItem = FlowCmdIgnoringResult<DoGetItem>;
constexpr FlowCommandHandler FlowCmdChangeGraphic = FlowCmdIgnoringResult<DoChangeGraphic>;
constexpr FlowCommandHandler FlowCmdChangeAnimeSet = FlowCmdIgnoringResult<DoChangeAnimeSet>;
constexpr FlowCommandHandler FlowCmdAnime = FlowCmdIgnoringResult<DoAnime>;
constexpr FlowCommandHandler FlowCmdEffect = FlowCmdIgnoringResult<DoEffect>;
constexpr FlowCommandHandler FlowCmdCharaEffect = FlowCmdIgnoringResult<DoCharaEffect>;
constexpr FlowCommandHandler FlowCmdScrEffect = FlowCmdIgnoringResult<DoScrEffect>;
constexpr FlowCommandHandler FlowCmdPicture = FlowCmdIgnoringResult<DoPicture>;
constexpr FlowCommandHandler FlowCmdScreenColor = FlowCmdIgnoringResult<DoScreenColor>;
constexpr FlowCommandHandler FlowCmdChangeBack = FlowCmdIgnoringResult<DoChangeBack>;
constexpr FlowCommandHandler FlowCmdSound = FlowCmdIgnoringResult<DoSound>;
constexpr FlowCommandHandler FlowCmdBgm = FlowCmdIgnoringResult<DoBgm>;

}  // namespace

// The position in the table is the command kind, so the order must match the kind numbers: kind 5
// runs FlowCmdWarp and kind 21 FlowCmdCode. If the count grew without a new entry, the last places
// would be null.
FlowCommandHandler FlowCommandHandlers[kFlowCommandKindCount] = {
    FlowCmdNone,
    FlowCmdChangeFlows,
    FlowCmdStageClear,
    FlowCmdGameWait,
    FlowCmdMessage,
    FlowCmdWarp,
    FlowCmdSetTarget,
    FlowCmdStatus,
    FlowCmdStatus2,
    FlowCmdGetItem,
    FlowCmdChangeGraphic,
    FlowCmdChangeAnimeSet,
    FlowCmdAnime,
    FlowCmdEffect,
    FlowCmdCharaEffect,
    FlowCmdScrEffect,
    FlowCmdPicture,
    FlowCmdScreenColor,
    FlowCmdChangeBack,
    FlowCmdSound,
    FlowCmdBgm,
    FlowCmdCode,
};

int RunItemCommand(cCharaObj& chara, cEdCommand& command)
{
    const int32_t kind = command.m_cKind;
    // An index outside the table would call through a stray pointer. A bad kind is reported and
    // then skipped, and the 0 lets the list go on.
    if (kind < 0 || kind >= kFlowCommandKindCount) {
        ReportBadIndex('V', kind, kFlowCommandKindCount, static_cast<int32_t>(sizeof(FlowCommandHandler)));
        return 0;
    }
    return FlowCommandHandlers[kind](chara, command);
}

int DoChangeFlows(cCharaObj& chara, cEdCommand& command, int32_t applying)
{
    // The test asks whose flows are running, not whom the command is for. The queue keeps a copy
    // of the command without its character, and the hero's Update applies it to the hero with
    // `applying` set, which passes this test by.
    if (!applying && g_pPlayScene != nullptr && !Player.empty() && g_pPlayScene->m_pRunChara == &Player.front()) {
        Player.front().m_DeferredFlowChanges.push_back(command);
        return 0;
    }
    // New flows take the facing of the definition, not the direction of the moment.
    const int32_t facing = chara.m_Def.m_cFacingRight;
    switch (command.m_params.CheckedAt(0)) {
    case kFlowAdd:
        chara.BuildFlows(command.m_flows, facing, 1, -1);
        break;
    case kFlowReplace: {
        // The old flows must go first, since the deletion yields the position where the new ones
        // are built; kFlowAdd passes -1 instead.
        const int position = chara.DeleteFlowsById(command.m_params.CheckedAt(1));
        chara.BuildFlows(command.m_flows, facing, 1, position);
        break;
    }
    case kFlowDelete:
        chara.DeleteFlowsById(command.m_params.CheckedAt(1));
        break;
    default:
        break;
    }
    return 0;
}

int FlowCmdChangeFlows(cCharaObj& chara, cEdCommand& command)
{
    // The 0 marks a change asked for by a running command, which may have to wait.
    return DoChangeFlows(chara, command, 0);
}
