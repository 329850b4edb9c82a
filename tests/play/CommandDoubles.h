#pragma once
// Recording stand-ins for the operations of neighbouring play code that the command
// tests call. They are weak: where the real operation is linked in, it is used instead.
#include "play/PlayScene.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CommandDoubleLog {
    std::vector<cModalWait> waits;             // the wait record at each modal loop run
    std::vector<size_t> messagesDuringWait;    // m_Messages size then
    std::vector<int32_t> systemSounds;
    std::vector<std::pair<int32_t, int32_t>> bgm;
    std::vector<std::string> code;
    std::vector<std::string> status;           // "chara id:first parameter"
    std::vector<int16_t> scrEffects;
    int32_t fired = 0;
    int32_t summonedBlocks = 0;
    int32_t summonedCharas = 0;
    int32_t summonedItems = 0;
    int32_t placeBlocked = 0;                  // IsPlaceBlocked answers this
    int32_t textWidthPerChar = 8;              // measured width = 8 * length + 2
    int32_t released = 0;

    void Clear() { *this = CommandDoubleLog(); }
};

CommandDoubleLog& Doubles();
