// One frame of play logic at hit level 10 (ten logic steps a frame) with N enemies
// walking on a floor, headless, against the 16.7 ms of a frame at 60 frames a second:
// the enemies on one screen, then spread over a stage twenty screens wide; and the same
// crowd standing among block characters.
#include "BenchSupport.h"

#include "framework/MessageBox.h"
#include "globals/GameGlobals.h"
#include "headless/input/HeadlessInput.h"
#include "play/CodeExec.h"
#include "play/FakePlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/PlayWorld.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kScreenCells = 20;
constexpr int32_t kHeight = 15;
constexpr int32_t kFloorRow = 13;
constexpr int32_t kMainState = 2;
constexpr double kFrameMs = 1000.0 / 60;

using playworld::Placed;

int16_t Cell(int32_t n) { return static_cast<int16_t>(n); }

class PlayBench {
public:
    PlayBench()
    {
        playworld::Enter(m_Scene, m_Host, m_Keys);
        playworld::UsePlayTables();
        SystemData.m_bReplaySaveKeys = 0;
    }
    ~PlayBench() { playworld::Leave(); }

    // A stage `screens` screens wide, a floor along it, `enemies` walkers over its width
    // and `blockCharas` block characters standing on the floor.
    void SetStage(int32_t screens, int32_t enemies, int32_t blockCharas)
    {
        const int32_t width = screens * kScreenCells;
        CurStage = cStage(StageForm::Game);
        CurStage.m_nWidth = width;
        CurStage.m_nHeight = kHeight;
        CurStage.m_nWidthDots = width * 32;
        CurStage.m_nHeightDots = kHeight * 32;
        CurStage.m_nHitLevel = 10;
        CurStage.m_Blocks.clear();
        for (int32_t column = 0; column < width; ++column) {
            cEdBlock block;
            block.m_wCol = static_cast<int16_t>(column);
            block.m_wRow = kFloorRow;
            block.m_wGraphic = 3;
            block.m_cBlockType = 1;
            CurStage.m_Blocks.push_back(block);
        }
        CurStage.m_Charas.clear();
        CurStage.m_Charas.push_back(Placed(1, 10, 0));
        for (int32_t i = 0; i < enemies; ++i) {
            cEdChara enemy = Placed(Cell(2 + i % (width - 3)), Cell(2 + (i / (width - 3)) % 10), 1);
            enemy.m_flows.assign(1, playworld::Walk(i % 2 == 0 ? 2 : 3, 15));
            CurStage.m_Charas.push_back(enemy);
        }
        for (int32_t i = 0; i < blockCharas; ++i) {
            cEdChara block = Placed(Cell(3 + (i * 3) % (width - 4)), Cell(kFloorRow - 1), 1);
            block.m_cBlock = 1;
            CurStage.m_Charas.push_back(block);
        }
        CurStage.m_Items.clear();
        SaveData = cSaveData();
        ReplayData0 = cReplayData();
        Player.clear();
        Charas.clear();
        Items.clear();
        m_Scene.SetStage(0, 1);
        m_Scene.m_nState = kMainState;
    }

    void Frame() { m_Scene.StateMain(); }

private:
    PlayScene m_Scene;
    FakePlayHost m_Host;
    HeadlessInput m_Keys;
};

// Milliseconds of one frame: the median of groups of frames after the crowd has
// landed on the floor.
double FrameMs(PlayBench& bench, int32_t enemies)
{
    const int32_t frames = enemies >= 1000 ? 4 : 20;
    for (int i = 0; i < 30; ++i)
        bench.Frame();
    return bench::MedianMs(5, [&] {
               for (int32_t i = 0; i < frames; ++i)
                   bench.Frame();
           }) /
           frames;
}

}  // namespace

int main()
{
    ScriptedMessageBoxes boxes;
    PlayBench bench;
    struct Case {
        int32_t enemies;
        int32_t screens;
        int32_t blockCharas;
        const char* where;
    } cases[] = {
        {100, 1, 0, "on one screen"},     {500, 1, 0, "on one screen"},   {2000, 1, 0, "on one screen"},
        {2000, 20, 0, "over 20 screens"}, {2000, 1, 10, "on one screen, 10 block characters"},
    };
    for (const Case& c : cases) {
        bench.SetStage(c.screens, c.enemies, c.blockCharas);
        const double ms = FrameMs(bench, c.enemies);
        const std::string work = "one frame of play logic, hit level 10, " + std::to_string(c.enemies) +
                                 " enemies " + c.where;
        bench::Row(work, ms, "the frame", kFrameMs, c.blockCharas == 0 && c.enemies == 2000 ? "<= 1x" : "-");
    }
    // The deepest statement a code command takes (its buffer's bytes), run by the hero.
    const size_t depth = (kCodeBufferSize - 1 - std::strlen("v1 = 7")) / 2;
    const std::string deepest = "v1 = " + std::string(depth, '(') + "7" + std::string(depth, ')');
    const double ms = bench::MedianMs(5, [&] { EvalCode(deepest, Player.CheckedAt(0)); });
    bench::Row("a code statement of " + std::to_string(depth) + " nested groups", ms, "the frame", kFrameMs, "<= 0.1x");
    return 0;
}
