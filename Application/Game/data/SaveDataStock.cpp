// The stock between stages, the stage-start snapshot, stage keys, high scores and the
// ranking table choice of the play progress.
#include "data/SaveData.h"
#include "data/SaveDataLinks.h"

#include <cstdlib>

namespace {

// Stock items that are not members of the character definition.
enum StockItem : int32_t {
    STOCK_GRAPHIC = 0,
    STOCK_CHARA_EFFECT = 4,
    STOCK_HP = 11,
    STOCK_SP = 12,
    STOCK_TIME = 22,
    STOCK_LIVES = 23,
    STOCK_BGM = 24,
};

// Scores are 32-bit and wrap like the stored values.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    // Unsigned addition wraps, while signed overflow is undefined: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrappingSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

} // namespace

bool cSaveData::InStock(int32_t item) const
{
    // Two conditions: the project must carry the item over now, and a value must have been stored
    // for it; a flag other than 1 does not count.
    return SaveDataProject().CarryOver().CheckedAt(item) != 0 && m_StockStored.CheckedAt(item) == 1;
}

void cSaveData::CarryOverFromStage(int32_t hero, const DataRecord& heroChara, int32_t hp, int32_t sp,
                                   int32_t effectNumber, int32_t effectRunType, int32_t effectLoop,
                                   int32_t timeLeft, int32_t lives, int32_t bgm)
{
    m_bStockValid = 1;
    cSaveChara& stored = m_StockChara.CheckedAt(hero);
    const cStockCharaType* type = StockCharaType();
    DataRecord* chara = stored.Chara();
    const CheckedVector<uint8_t>& targets = SaveDataProject().CarryOver();
    for (int32_t item = 0; item < kStockItemCount; ++item) {
        // Items the project does not carry over keep their old value and flag.
        if (targets.CheckedAt(item) == 0)
            continue;
        switch (item) {
        case STOCK_HP:
            stored.m_nHp = hp;
            break;
        case STOCK_SP:
            stored.m_nSp = sp;
            break;
        case STOCK_TIME:
            stored.m_nTime = timeLeft;
            break;
        case STOCK_LIVES:
            stored.m_nLives = lives;
            break;
        case STOCK_BGM:
            stored.m_nBgm = bgm;
            break;
        // The effect comes from the parameters, not from heroChara, and becomes the initial effect
        // of the stored definition. CarryOverToStage has no case for it and treats it as an
        // ordinary definition item.
        case STOCK_CHARA_EFFECT:
            if (chara)
                type->SetInitialEffect(*chara, effectNumber, effectRunType, effectLoop);
            break;
        default:
            if (chara)
                type->CopyStockItem(item, *chara, heroChara);
            break;
        }
        m_StockStored.CheckedAt(item) = 1;
    }
}

void cSaveData::CarryOverToStage(int32_t hero, DataRecord& heroChara, int32_t& stageTimeLimit, int32_t& stageBgm)
{
    if (!m_bStockValid)
        return;
    cSaveChara& stored = m_StockChara.CheckedAt(hero);
    const cStockCharaType* type = StockCharaType();
    DataRecord* chara = stored.Chara();
    for (int32_t item = 0; item < kStockItemCount; ++item) {
        // HP and SP are handed over by CarryOverHpSp. For an item not in stock, the hero and stage
        // values stay as the caller set them.
        if (item == STOCK_HP || item == STOCK_SP || !InStock(item))
            continue;
        switch (item) {
        case STOCK_TIME:
            stageTimeLimit = stored.m_nTime;
            break;
        case STOCK_LIVES:
            m_nLives = stored.m_nLives;
            break;
        case STOCK_BGM:
            stageBgm = stored.m_nBgm;
            break;
        default:
            if (!chara)
                break;
            type->CopyStockItem(item, heroChara, *chara);
            // Only the hero's copy gets graphic 1 in place of 0; the stored definition keeps 0.
            if (item == STOCK_GRAPHIC && type->GraphicNumber(heroChara) == 0)
                type->GraphicNumber(heroChara) = 1;
            break;
        }
    }
}

void cSaveData::CarryOverHpSp(int32_t hero, int32_t& hp, int32_t& sp)
{
    if (!m_bStockValid)
        return;
    cSaveChara& stored = m_StockChara.CheckedAt(hero);
    if (InStock(STOCK_HP))
        hp = stored.m_nHp;
    if (InStock(STOCK_SP))
        sp = stored.m_nSp;
}

// Clears the flags, not the stored values, so InStock refuses these items until CarryOverFromStage
// stores them again. In a new project they are 11 and 12, HP and SP.
void cSaveData::ClearCarriedFlags()
{
    const CheckedVector<uint8_t>& reset = SaveDataProject().ResetOnDeath();
    for (size_t i = 0; i < reset.size(); ++i)
        if (reset[i])
            m_StockStored.CheckedAt(static_cast<int32_t>(i)) = 0;
}

// The snapshot lives in memory only, as neither RegisterFields nor Save includes it. It must be
// taken before RestoreStartStatus, which would otherwise bring back an empty variable list.
void cSaveData::SaveStartStatus()
{
    m_StartVars = m_CommonVars;
    m_nStartLives = m_nLives;
    m_nStartTotalScore = m_nTotalScore;
}

void cSaveData::RestoreStartStatus(int32_t retry)
{
    // A retry brings back the lives too; without it they keep their present count, and the
    // variables go back only if the mode asks for it.
    if (retry) {
        m_CommonVars = m_StartVars;
        m_nTotalScore = m_nStartTotalScore;
        m_nLives = m_nStartLives;
        return;
    }
    const cSaveDataProject& project = SaveDataProject();
    int32_t mode = project.GameMode();
    // The mode is tested first because the base class has flags for modes 0 to 3 only; a mode
    // outside them resets the variables. In a new project mode 3 keeps them.
    bool resetVars = mode >= 0 && mode <= 3 ? project.ResetVarsOnDeath(mode) != 0 : true;
    if (resetVars)
        m_CommonVars = m_StartVars;
    m_nTotalScore = m_nStartTotalScore;
}

void cSaveData::ResetPlayCounters()
{
    const cSaveDataProject& project = SaveDataProject();
    // Begins another round from the start cell; scores, common variables and the stock are not
    // touched.
    m_nRound += 1;
    m_WorldCleared.Fill(0);
    m_nMapX = project.MapStartX();
    m_nMapY = project.MapStartY();
}

// Builds the stage key, which keeps its final dot. "Stage03-1.dat" gives "Stage03." with
// m_bMultiPart 1, and "Stage03.dat" gives "Stage03." with 0; a name with neither "-1" nor a dot
// gives an empty key.
void cSaveData::ParseStageName(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    m_strStage = name;
    m_bMultiPart = 0;
    // The rightmost "-1" marks the first part of a stage made of several files.
    for (size_t p = name.size(); p-- > 0;) {
        if (name[p] == '-' && p + 1 < name.size() && name[p + 1] == '1') {
            m_bMultiPart = 1;
            m_strStage = name.substr(0, p) + ".";
            return;
        }
    }
    size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        m_strStage.clear();
    else
        m_strStage.resize(dot + 1);
}

void cSaveData::RecordHighScore(const std::string& key, int32_t score)
{
    for (cStageHighScore& entry : m_HighScores) {
        if (entry.m_strKey != key)
            continue;
        if (score > entry.m_nScore) {
            // Adds just the gain: 1200 beaten by 1500 raises the total by 300.
            m_nHighScoreTotal = WrappingAdd(m_nHighScoreTotal, WrappingSub(score, entry.m_nScore));
            entry.m_nScore = score;
        }
        return;
    }
    cStageHighScore entry;
    entry.m_strKey = key;
    entry.m_nScore = score;
    m_HighScores.push_back(entry);
    m_nHighScoreTotal = WrappingAdd(m_nHighScoreTotal, score);
}

int32_t cSaveData::GetHighScore(const std::string& key) const
{
    for (const cStageHighScore& entry : m_HighScores)
        if (entry.m_strKey == key)
            return entry.m_nScore;
    return 0;
}

void cSaveData::SumHighScores()
{
    const cSaveDataProject& project = SaveDataProject();
    // Recounts from zero and leaves out keys that the world map does not name, whereas
    // RecordHighScore counts them, so the two totals can differ.
    m_nHighScoreTotal = 0;
    for (const cStageHighScore& entry : m_HighScores)
        if (project.WorldMapHasStage(entry.m_strKey))
            m_nHighScoreTotal = WrappingAdd(m_nHighScoreTotal, entry.m_nScore);
}

void cSaveData::StepRankingGenre(int32_t mode, int32_t step)
{
    const CheckedVector<uint8_t>& columns = SaveDataProject().RankingColumns(mode);
    auto enabled = [&columns](int32_t table) {
        return table >= 0 && table < kRankingTableCount && static_cast<size_t>(table) < columns.size() &&
               columns[static_cast<size_t>(table)] != 0;
    };
    bool any = false;
    for (int32_t table = 0; table < kRankingTableCount; ++table)
        any = any || enabled(table);
    // Without an enabled table the loops below would never end.
    if (!any)
        return;
    auto forward = [&] {
        do
            m_nRankGenre = m_nRankGenre < 0 || m_nRankGenre >= kRankingTableCount - 1 ? 0 : m_nRankGenre + 1;
        while (!enabled(m_nRankGenre));
    };
    auto backward = [&] {
        do
            m_nRankGenre = m_nRankGenre <= 0 || m_nRankGenre >= kRankingTableCount ? kRankingTableCount - 1
                                                                                   : m_nRankGenre - 1;
        while (!enabled(m_nRankGenre));
    };
    // Step 0 keeps an enabled table and otherwise moves forward to the next enabled one.
    if (step == 0) {
        if (!enabled(m_nRankGenre))
            forward();
        return;
    }
    // Widened to 64 bits because the absolute value of the lowest int32_t does not fit in 32. With
    // tables 0 and 3 enabled, step 2 from table 0 goes to 3 and wraps back to 0.
    int64_t count = std::llabs(static_cast<int64_t>(step));
    for (int64_t i = 0; i < count; ++i)
        step > 0 ? forward() : backward();
}
