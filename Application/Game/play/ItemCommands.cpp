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
    return DoStageClear(chara, command);
}

int FlowCmdMessage(cCharaObj& chara, cEdCommand& command)
{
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

}  // namespace

FlowCommandHandler FlowCommandHandlers[kFlowCommandKindCount] = {
    FlowCmdNone,
    FlowCmdChangeFlows,
    FlowCmdStageClear,
    FlowCmdIgnoringResult<DoGameWait>,
    FlowCmdMessage,
    FlowCmdIgnoringResult<DoWarp>,
    FlowCmdIgnoringResult<DoSetTarget>,
    FlowCmdStatus,
    FlowCmdIgnoringResult<DoStatus2>,
    FlowCmdIgnoringResult<DoGetItem>,
    FlowCmdIgnoringResult<DoChangeGraphic>,
    FlowCmdIgnoringResult<DoChangeAnimeSet>,
    FlowCmdIgnoringResult<DoAnime>,
    FlowCmdIgnoringResult<DoEffect>,
    FlowCmdIgnoringResult<DoCharaEffect>,
    FlowCmdIgnoringResult<DoScrEffect>,
    FlowCmdIgnoringResult<DoPicture>,
    FlowCmdIgnoringResult<DoScreenColor>,
    FlowCmdIgnoringResult<DoChangeBack>,
    FlowCmdIgnoringResult<DoSound>,
    FlowCmdIgnoringResult<DoBgm>,
    FlowCmdCode,
};

int RunItemCommand(cCharaObj& chara, cEdCommand& command)
{
    const int32_t kind = command.m_cKind;
    if (kind < 0 || kind >= kFlowCommandKindCount) {
        ReportBadIndex('V', kind, kFlowCommandKindCount, static_cast<int32_t>(sizeof(FlowCommandHandler)));
        return 0;
    }
    return FlowCommandHandlers[kind](chara, command);
}

int DoChangeFlows(cCharaObj& chara, cEdCommand& command, int32_t applying)
{
    if (!applying && g_pPlayScene != nullptr && !Player.empty() && g_pPlayScene->m_pRunChara == &Player.front()) {
        Player.front().m_DeferredFlowChanges.push_back(command);
        return 0;
    }
    const int32_t facing = chara.m_Def.m_cFacingRight;
    switch (command.m_params.CheckedAt(0)) {
    case kFlowAdd:
        chara.BuildFlows(command.m_flows, facing, 1, -1);
        break;
    case kFlowReplace: {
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
    return DoChangeFlows(chara, command, 0);
}
