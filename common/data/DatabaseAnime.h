#pragma once
#include "framework/DataRecord.h"
#include "framework/InlineVector.h"

#include <cstdint>
#include <string>

// Animations of the database: "Anime.dat" holds a list of cEdAnime, "AnimeSet.dat" a
// list of cEdAnimeSet, each set holding the four animations of its characters.

// One frame of an animation: a cell of the sheet shown for a number of tenths of a second.
class cEdAnimeFrame final : public DataRecord {
public:
    int32_t m_nFrame = 0;    // コマ (0 to 299)
    int32_t m_nTime = 1;     // 表示時間(1/10s) (1 to 9999)
    int32_t m_bCommand = 0;  // コマンドを実行する: locks this step and the later ones in play

    cEdAnimeFrame();
    using DataRecord::RegisterFields;
    void RegisterFields(int32_t version) override;
    void Reset();
};

class cEdAnime final : public DataRecord {
public:
    std::string m_strName;
    // Most animations have one frame: it is held in the record.
    InlineVector<cEdAnimeFrame, 1> m_Frames;
    // Preview on a sample sheet in the editor (files from version 55 on).
    int16_t m_wSampleNo = 0;     // which sheet of the sample kind (1 to 119)
    uint8_t m_bySampleKind = 1;  // a graphic kind: 0 block, 1 chara, 2 item, 3 shot, 4 own bitmap
    int16_t m_wSampleStart = 0;  // コマ（開始位置） (0 to 19)

    cEdAnime();
    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();
};

// The animations of a set, in this fixed order.
enum AnimeSetEntry : int32_t {
    kAnimeSetStand = 0,  // 立ち
    kAnimeSetWalk,       // 立ち移動
    kAnimeSetFly,        // 飛行
    kAnimeSetFlyMove,    // 飛行移動
    kAnimeSetCount
};

class cEdAnimeSet final : public DataRecord {
public:
    std::string m_strName;
    int32_t m_nInvincibleShift = 4;  // 無敵時のコマのズレ
    int32_t m_nBlockShift = 8;       // ブロック時のコマのズレ
    int32_t m_nFlyShift = 0;         // 飛行時のコマのズレ (files from version 119 on)
private:
    bool m_bDefaultsPending = false;  // made for loading and not loaded yet (in the room before the list)
public:
    // The four animations are held in the set; a stored set with more keeps the rest on the heap.
    InlineVector<cEdAnime, kAnimeSetCount> m_Animes;

    cEdAnimeSet();
    // Without the four animations: the Load that follows makes them where the file does not.
    explicit cEdAnimeSet(ForLoading);
    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();

private:
    // The four animations, named; those beyond the fourth are dropped.
    void SetDefaultAnimes();
    // The stored animations of a set made for loading, as if read into the four defaults.
    void LoadNewAnimes(DataFile& file);
};

// The names of the four animations of a new set, in Shift-JIS.
extern const char* const AnimeSetEntryNames[kAnimeSetCount];
