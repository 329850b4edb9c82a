#pragma once
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Item.h"
#include "framework/DataRecord.h"

#include <string>

// "data\PrjOption.dat": the project's editor options. The default definitions are what
// a palette inserts as a new entry; the inheritance defaults say which source and which
// field groups a definition gets, per class and per situation.
class cPrjOption : public DataRecord {
public:
    // Situations of the inheritance defaults.
    enum Situation : int32_t {
        kSituationStage = 0,           // a new entry of a stage palette
        kSituationCommonToPlaced = 1,  // a common palette definition placed on the stage
        kSituationStageToPlaced = 2,   // a stage palette definition placed on the stage
        kSituationCount = 3,
    };
    // Old-version policy of stage saving.
    enum OldVersionPolicy : int32_t { kOldVersionMove = 0, kOldVersionKeep = 1, kOldVersionDelete = 2 };

    cEdBlock m_DefBlock;
    cEdChara m_DefChara;
    cEdItem m_DefItem;
    // Source kinds (InheritSourceKind) and tick lists by situation, then by class
    // (InheritType: blocks, characters, items).
    int32_t m_nSource[kSituationCount][3] = {};
    CheckedVector<uint8_t> m_bbInherit[kSituationCount][3];
    int32_t m_bAutoSearch = 1;           // look for the game program by itself
    std::string m_strGamePath;           // the game program chosen by the user
    int32_t m_nOldVersionPolicy = kOldVersionMove;

    using DataRecord::Load;
    using DataRecord::Save;

    cPrjOption();
    cPrjOption(const cPrjOption& other) = default;
    cPrjOption& operator=(const cPrjOption& other) = default;

    void Reset();
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;

    // The tick list of a situation for a class, by InheritType.
    CheckedVector<uint8_t>& Ticks(int32_t situation, int32_t type);

private:
    void Migrate(int32_t version);
    void ClearDefaultTicks();
};

extern const char* const kPrjOptionFile;  // "data\PrjOption.dat"

// The project options the palettes complete their lists from; none in the game
// program, whose palettes complete them with plain default definitions.
void SetCurrentProjectOptions(cPrjOption* options);
cPrjOption* CurrentProjectOptions();
