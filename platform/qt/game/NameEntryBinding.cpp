/*
 * Chooses by game mode which stored name gets edited in place; the pointer is valid only while its
 * owner lives.
 */
#include "game/QtGameDialogs.h"

#include "data/OptionData.h"
#include "play/PlayScene.h"

namespace {
constexpr int32_t kGameModeOptions = 5;  // the title menu entry of the options
}

std::string* NameEntryBinding(int32_t gameMode, cOptionData& options, PlayScene* play)
{
    if (gameMode == kGameModeOptions)
        return &options.m_strRankName;
    if (play)
        return &play->m_strRankName;
    return nullptr;
}
