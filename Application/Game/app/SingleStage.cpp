#include "app/SingleStage.h"

#include "data/StageLoader.h"
#include "framework/Path.h"
#include "globals/GameGlobals.h"

int32_t g_bTestPlay = 0;
int32_t g_bChallengeStage = 0;

namespace {

std::string g_strSingleStageFile;  // the file the last single stage was loaded from

}  // namespace

int LoadSingleStage(const std::string& path, int32_t newest)
{
    // A path too long for the loader is refused there, with its reason, never cut to another file's name.
    const std::string stagePath = path;
    SaveData.Reset();
    if (!LoadStageFile(CurStage, thLoader, stagePath, newest, &StageSettings))
        return 0;
    g_strSingleStageFile = CurStage.m_strLoadPath;
    SaveData.m_nWorld = 1;
    SaveData.m_nPart = 1;
    if (g_bTestPlay || SystemData.m_UnlimitedLives.CheckedAt(2)) {
        SaveData.m_nContinueLives = kUnlimitedLives;
        SaveData.m_nLives = kUnlimitedLives;
    } else {
        SaveData.m_nContinueLives = SystemData.m_InitialLives.CheckedAt(2);
        SaveData.m_nLives = SaveData.m_nContinueLives - 1;
    }
    std::string relative = stagePath;
    MakeRelativePath(relative);
    SaveData.ParseStageName(relative.c_str());
    return 1;
}

int ReloadSingleStage()
{
    // The stage key of the progress names no file; the loaded file itself is read again.
    const std::string file = g_strSingleStageFile;
    return LoadSingleStage(file, 0);
}
