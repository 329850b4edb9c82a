#pragma once
#include "data/ParamDescriptor.h"

#include <cstdint>

// Kinds of the character effects and the screen effects as stored in their records,
// with the tables the editor's pages and the game's preparation share. 0 is no effect.

enum CharaEffectKind : int32_t {
    kCharaEffectNone = 0,
    kCharaEffectBurst,        // 破裂
    kCharaEffectSplitH,       // 分割（横）
    kCharaEffectSplitV,       // 分割（縦）
    kCharaEffectWaveH,        // 波（横）
    kCharaEffectWaveV,        // 波（縦）
    kCharaEffectBlink,        // 点滅
    kCharaEffectRotateA,      // 回転A
    kCharaEffectRotateB,      // 回転B
    kCharaEffectRotateDepth,  // 回転（奥）
    kCharaEffectCircle,       // 円
    kCharaEffectZoom,         // 拡大
    kCharaEffectLens,         // レンズ
    kCharaEffectColor,        // 色変化
    kCharaEffectTranslucent,  // 半透明
    kCharaEffectMosaic,       // モザイク
    kCharaEffectBlur,         // ぼかし
    kCharaEffectKindCount     // 17, kind 0 included
};

enum ScrEffectKind : int32_t {
    kScrEffectNone = 0,
    kScrEffectMove,    // 移動
    kScrEffectShakeH,  // 振動（横）
    kScrEffectShakeV,  // 振動（縦）
    kScrEffectSplitH,  // 分割（横）
    kScrEffectSplitV,  // 分割（縦）
    kScrEffectWaveH,   // 波（横）
    kScrEffectWaveV,   // 波（縦）
    kScrEffectBlink,   // 点滅
    kScrEffectRotate,  // 回転
    kScrEffectCircle,  // 円
    kScrEffectZoom,    // 拡大
    kScrEffectLens,    // レンズ
    kScrEffectMosaic,  // モザイク
    kScrEffectKindCount  // 14, kind 0 included
};

constexpr int kEffectParamCount = 5;

// Display names from kind 1 on (entry k - 1 names kind k), ended by an empty string.
extern const char* const CharaEffectKindNames[kCharaEffectKindCount];
extern const char* const ScrEffectKindNames[kScrEffectKindCount];

// Five descriptors per kind from kind 0 (all empty): parameter p (1 to 5) of kind k is
// entry k * 5 + p - 1. Parameter 1 is always the run time in tenths of a second.
extern const ParamDescriptor CharaEffectParamDescs[kCharaEffectKindCount * kEffectParamCount];
extern const ParamDescriptor ScrEffectParamDescs[kScrEffectKindCount * kEffectParamCount];

// How fast each kind draws with Direct3D on and off: entry k - 1 for kind k, ended by "".
extern const char* const CharaEffectNotes[kCharaEffectKindCount];
extern const char* const ScrEffectNotes[kScrEffectKindCount];

// The descriptor of parameter p (1 to 5) of a kind; an empty one for a kind or
// parameter outside the table.
const ParamDescriptor& CharaEffectParamDesc(int32_t kind, int parameter);
const ParamDescriptor& ScrEffectParamDesc(int32_t kind, int parameter);
