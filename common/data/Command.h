#pragma once
#include "data/CommandKinds.h"
#include "data/Flow.h"
#include "data/Move.h"
#include "data/Shot.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <boost/shared_ptr.hpp>
#include <string>

// One step of a flow or one entry of an item's command list. The movement and shot
// records belong to this command alone: every copy makes its own.
class cEdCommand : public DataRecord {
public:
    int8_t m_cTable = 0;             // 0 CommandKind, 1 FlowCommandKind
    int8_t m_cKind = 0;
    CheckedVector<int32_t> m_params;
    std::string m_strText;           // message or code
    boost::shared_ptr<cEdMove> m_pMove;
    boost::shared_ptr<cEdShot> m_pShot;
    int16_t m_wTime = 0;             // tenths of a second
    int16_t m_wTimeClone = 0;
    int8_t m_cParallel = 0;
    int16_t m_wSound = 0;            // database sound, 0 none
    uint8_t m_bSoundOnScreenOnly = 0;
    int16_t m_wAnime = 0;            // database animation, 0 none
    CheckedVector<cEdFlow> m_flows;

    using DataRecord::Load;
    using DataRecord::Save;

    cEdCommand();
    cEdCommand(const cEdCommand& other);
    cEdCommand(cEdCommand&& other) noexcept;
    cEdCommand& operator=(const cEdCommand& other);
    ~cEdCommand() override;

    void Reset();
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);
    void ValidatePaletteRefs(const ValidationContext& context);

    // The character command kind this command runs as (an item command kind k of 2 to
    // 21 is the kind k + 15); CMD_NONE for a kind that has none.
    int32_t CharaKind() const;
    // Parameters of a kind in a table; -1 for a kind outside the table.
    static int32_t ParamCount(int32_t table, int32_t kind);

    bool operator==(const cEdCommand& other) const;
    bool operator!=(const cEdCommand& other) const { return !(*this == other); }

private:
    void Migrate(int32_t version);
};

// The DirectionNames value that "input direction" stands for, from the position of the
// direction key held when the flow started (key order of cEdKeyCond) and the facing (1 right).
int32_t ResolveInputDirection(int32_t keyPosition, int32_t facing);
