/*
 * Tables that describe the character and screen effects, with a checked lookup for their
 * parameters. Each set has three tables that must be changed together: names, parameter
 * descriptors and notes. Effect k, counted from 1, has its descriptors in row k but its name and
 * note at k - 1, because only the descriptor table starts with a blank row; the other two end in
 * an empty string instead. CharaEffectParamDesc and ScrEffectParamDesc hand their table and its
 * kind count to DescriptorAt, which turns kind and parameter into an index.
 */
#include "data/EffectKinds.h"

// Labels, ranges and notes of the effect kinds, in Shift-JIS.

const char* const CharaEffectKindNames[kCharaEffectKindCount] = {
    "\x94j\x97\xF4", // 破裂
    "\x95\xAA\x8A\x84\x81i\x89\xA1\x81j", // 分割（横）
    "\x95\xAA\x8A\x84\x81i\x8F" "c\x81j", // 分割（縦）
    "\x94g\x81i\x89\xA1\x81j", // 波（横）
    "\x94g\x81i\x8F" "c\x81j", // 波（縦）
    "\x93_\x96\xC5", // 点滅
    "\x89\xF1\x93]A", // 回転A
    "\x89\xF1\x93]B", // 回転B
    "\x89\xF1\x93]\x81i\x89\x9C\x81j", // 回転（奥）
    "\x89~", // 円
    "\x8Ag\x91\xE5", // 拡大
    "\x83\x8C\x83\x93\x83Y", // レンズ
    "\x90" "F\x95\xCF\x89\xBB", // 色変化
    "\x94\xBC\x93\xA7\x96\xBE", // 半透明
    "\x83\x82\x83U\x83" "C\x83N", // モザイク
    "\x82\xDA\x82\xA9\x82\xB5", // ぼかし
    "",
};

// Five entries a kind, each a label, the two ends of its range and a value within that range.
// Unused parameters are written as {} and must stay, since position alone gives the parameter
// number: leaving one out would shift every later kind. Kind 2 takes indexes 10 to 14, so its
// parameter 4, 分割数, is at 13 with 2 to 16 and 4. Some labels are cut into two literals because a
// hex escape swallows all hex digits after it: without the cut, \x91 followed by the letter e
// would be read as one oversized escape.
const ParamDescriptor CharaEffectParamDescs[kCharaEffectKindCount * kEffectParamCount] = {
    {}, {}, {}, {}, {},
    // 1 破裂
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 999, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 999, 32}, // 終了位置(dot)
    {},
    {},
    // 2 分割（横）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 999, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 999, 32}, // 終了位置(dot)
    {"\x95\xAA\x8A\x84\x90\x94", 2, 16, 4}, // 分割数
    {},
    // 3 分割（縦）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 999, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 999, 32}, // 終了位置(dot)
    {"\x95\xAA\x8A\x84\x90\x94", 2, 16, 4}, // 分割数
    {},
    // 4 波（横）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 999, 0}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 999, 32}, // 終了幅(dot)
    {"\x94g\x82\xCC\x90\x94", 2, 16, 2}, // 波の数
    {"\x94g\x82\xCC\x91" "e\x82\xB3(dot)", 1, 4, 2}, // 波の粗さ(dot)
    // 5 波（縦）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 999, 0}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 999, 32}, // 終了幅(dot)
    {"\x94g\x82\xCC\x90\x94", 2, 16, 2}, // 波の数
    {"\x94g\x82\xCC\x91" "e\x82\xB3(dot)", 1, 4, 2}, // 波の粗さ(dot)
    // 6 点滅
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x93_\x96\xC5\x8A\xD4\x8Au(1/60s)", 1, 9999, 2}, // 点滅間隔(1/60s)
    {},
    {},
    {},
    // 7 回転A
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8Ap\x93x", 0, 9999, 0}, // 開始角度
    {"\x8FI\x97\xB9\x8Ap\x93x", 0, 9999, 1440}, // 終了角度
    {},
    {},
    // 8 回転B
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8Ap\x93x", 0, 9999, 0}, // 開始角度
    {"\x8FI\x97\xB9\x8Ap\x93x", 0, 9999, 1440}, // 終了角度
    {},
    {},
    // 9 回転（奥）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 9999, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 9999, 256}, // 終了位置(dot)
    {},
    {},
    // 10 円
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 5}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x94\xBC\x8C" "a(dot)", 0, 32, 32}, // 開始半径(dot)
    {"\x8FI\x97\xB9\x94\xBC\x8C" "a(dot)", 0, 32, 0}, // 終了半径(dot)
    {"\x89~\x82\xCC\x91" "e\x82\xB3(dot)", 1, 4, 2}, // 円の粗さ(dot)
    {},
    // 11 拡大
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 320, 32}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 320, 64}, // 終了幅(dot)
    {},
    {},
    // 12 レンズ
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8B\x97\x97\xA3", 0, 100, 100}, // 開始距離
    {"\x8FI\x97\xB9\x8B\x97\x97\xA3", 0, 100, 5}, // 終了距離
    {"\x83Y\x83\x8CX(dot)", -16, 16, 0}, // ズレX(dot)
    {"\x83Y\x83\x8CY(dot)", -16, 16, 0}, // ズレY(dot)
    // 13 色変化
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8D\x87\x90\xAC\x93x", 1, 4, 1}, // 開始合成度
    {"\x8FI\x97\xB9\x8D\x87\x90\xAC\x93x", 1, 4, 1}, // 終了合成度
    {"\x90" "F", 16, 207, 16}, // 色
    {},
    // 14 半透明
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x93_\x96\xC5\x8A\xD4\x8Au(1/60s)", 1, 9999, 9999}, // 点滅間隔(1/60s)
    {},
    {},
    {},
    // 15 モザイク
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8B\xAD\x93x", 1, 16, 1}, // 開始強度
    {"\x8FI\x97\xB9\x8B\xAD\x93x", 1, 16, 8}, // 終了強度
    {},
    {},
    // 16 ぼかし
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8B\xAD\x93x", 1, 1, 1}, // 開始強度
    {"\x8FI\x97\xB9\x8B\xAD\x93x", 1, 4, 4}, // 終了強度
    {},
    {},
};

// Each note is two lines split by a newline, the first for Direct3D switched on and the second for
// it off; both headings stay even where nothing follows them. The note of 回転A, kind 7, is at index
// 6. Kinds 7 and 8 share their first line, which says that both rotations are the same with
// Direct3D, and differ in the second: without it A favours speed and B drawing precision for huge
// characters. Kind 16 is said to work without Direct3D only from 16-bit colour up.
const char* const CharaEffectNotes[kCharaEffectKindCount] = {
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 1: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 2: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 3: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 4: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 5: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x91\xAC\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x91\xAC\x82\xA2", // 6: Direct3D有効時：速い / Direct3D無効時：速い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x89\xF1\x93]A\x82\xC6\x89\xF1\x93]B\x82\xCD\x93\xAF\x82\xB6\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x8B\x90\x91\xE5\x83L\x83\x83\x83\x89\x82\xC9\x82\xCD\x8E\xC0\x8Ds\x91\xAC\x93x\x8F" "d\x8E\x8B", // 7: Direct3D有効時：回転Aと回転Bは同じ / Direct3D無効時：巨大キャラには実行速度重視
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x89\xF1\x93]A\x82\xC6\x89\xF1\x93]B\x82\xCD\x93\xAF\x82\xB6\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\x81" "B\x8B\x90\x91\xE5\x83L\x83\x83\x83\x89\x82\xC9\x82\xCD\x95`\x89\xE6\x90\xB8\x93x\x8F" "d\x8E\x8B", // 8: Direct3D有効時：回転Aと回転Bは同じ / Direct3D無効時：やや遅い。巨大キャラには描画精度重視
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 9: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 10: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 11: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x92x\x89\xDF\x82\xAC\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x92x\x82\xA2", // 12: Direct3D有効時：遅過ぎ / Direct3D無効時：遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x89\xE6\x96\xCA\x82\xAA" "8bit\x90" "F\x81\xA8\x90\xB8\x93x\x88\xAB\x82\xA2\x81" "A16bit\x90" "F\x88\xC8\x8F\xE3\x81\xA8\x82\xE2\x82\xE2\x92x\x82\xA2", // 13: Direct3D有効時： / Direct3D無効時：画面が8bit色→精度悪い、16bit色以上→やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x89\xE6\x96\xCA\x82\xAA" "8bit\x90" "F\x81\xA8\x90\xB8\x93x\x88\xAB\x82\xA2\x81" "A16bit\x90" "F\x88\xC8\x8F\xE3\x81\xA8\x92x\x89\xDF\x82\xAC", // 14: Direct3D有効時： / Direct3D無効時：画面が8bit色→精度悪い、16bit色以上→遅過ぎ
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x89\xE6\x96\xCA\x82\xAA" "16bit\x90" "F\x88\xC8\x8F\xE3\x82\xBE\x82\xC6\x92x\x82\xA2", // 15: Direct3D有効時：遅い / Direct3D無効時：画面が16bit色以上だと遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x89\xE6\x96\xCA\x82\xAA" "16bit\x90" "F\x88\xC8\x8F\xE3\x82\xC5\x82\xCC\x82\xDD\x97L\x8C\xF8\x81" "B\x92x\x82\xA2", // 16: Direct3D有効時：遅い / Direct3D無効時：画面が16bit色以上でのみ有効。遅い
    "",
};

// Screen kinds have numbers of their own that do not match the character ones: 4 is 分割（横） here and
// 波（横） there, and モザイク is 13 here and 15 there. A kind number therefore means nothing without its
// set and has to go to the tables of that set. The thirteen names start at index 0, so 移動, kind 1,
// comes first, and the closing empty string fills the place left over by the offset.
const char* const ScrEffectKindNames[kScrEffectKindCount] = {
    "\x88\xDA\x93\xAE", // 移動
    "\x90U\x93\xAE\x81i\x89\xA1\x81j", // 振動（横）
    "\x90U\x93\xAE\x81i\x8F" "c\x81j", // 振動（縦）
    "\x95\xAA\x8A\x84\x81i\x89\xA1\x81j", // 分割（横）
    "\x95\xAA\x8A\x84\x81i\x8F" "c\x81j", // 分割（縦）
    "\x94g\x81i\x89\xA1\x81j", // 波（横）
    "\x94g\x81i\x8F" "c\x81j", // 波（縦）
    "\x93_\x96\xC5", // 点滅
    "\x89\xF1\x93]", // 回転
    "\x89~", // 円
    "\x8Ag\x91\xE5", // 拡大
    "\x83\x8C\x83\x93\x83Y", // レンズ
    "\x83\x82\x83U\x83" "C\x83N", // モザイク
    "",
};

// Laid out like the character table, blank row for kind 0 included, but with limits that often
// depend on the direction. 移動 allows -640 to 640 for X and -480 to 480 for Y, and 分割 ends at 640
// with up to 240 pieces in kind 4 but at 480 with up to 320 in kind 5, so a 横 row cannot simply be
// copied to its 縦 partner. Negative values are allowed only in kinds 1 and 12; for example ズレX,
// kind 12 parameter 4, is at index 12 * 5 + 3 = 63 with -320 to 320.
const ParamDescriptor ScrEffectParamDescs[kScrEffectKindCount * kEffectParamCount] = {
    {}, {}, {}, {}, {},
    // 1 移動
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8D\xC0\x95WX(dot)", -640, 640, 0}, // 開始座標X(dot)
    {"\x8AJ\x8En\x8D\xC0\x95WY(dot)", -480, 480, 0}, // 開始座標Y(dot)
    {"\x8FI\x97\xB9\x8D\xC0\x95WX(dot)", -640, 640, 640}, // 終了座標X(dot)
    {"\x8FI\x97\xB9\x8D\xC0\x95WY(dot)", -480, 480, 0}, // 終了座標Y(dot)
    // 2 振動（横）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x90U\x93\xAE\x95\x9D(dot)", 1, 640, 4}, // 振動幅(dot)
    {"\x90U\x93\xAE\x89\xF1\x90\x94", 1, 9999, 4}, // 振動回数
    {},
    {},
    // 3 振動（縦）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x90U\x93\xAE\x95\x9D(dot)", 1, 480, 4}, // 振動幅(dot)
    {"\x90U\x93\xAE\x89\xF1\x90\x94", 1, 9999, 4}, // 振動回数
    {},
    {},
    // 4 分割（横）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 640, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 640, 640}, // 終了位置(dot)
    {"\x95\xAA\x8A\x84\x90\x94", 2, 240, 15}, // 分割数
    {},
    // 5 分割（縦）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x88\xCA\x92u(dot)", 0, 480, 0}, // 開始位置(dot)
    {"\x8FI\x97\xB9\x88\xCA\x92u(dot)", 0, 480, 480}, // 終了位置(dot)
    {"\x95\xAA\x8A\x84\x90\x94", 2, 320, 20}, // 分割数
    {},
    // 6 波（横）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 640, 0}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 640, 640}, // 終了幅(dot)
    {"\x94g\x82\xCC\x90\x94", 2, 240, 4}, // 波の数
    {"\x94g\x82\xCC\x91" "e\x82\xB3(dot)", 1, 48, 8}, // 波の粗さ(dot)
    // 7 波（縦）
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 480, 0}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 480, 480}, // 終了幅(dot)
    {"\x94g\x82\xCC\x90\x94", 2, 320, 4}, // 波の数
    {"\x94g\x82\xCC\x91" "e\x82\xB3(dot)", 1, 64, 10}, // 波の粗さ(dot)
    // 8 点滅
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x93_\x96\xC5\x8A\xD4\x8Au(1/60s)", 1, 9999, 10}, // 点滅間隔(1/60s)
    {},
    {},
    {},
    // 9 回転
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8Ap\x93x", 0, 9999, 0}, // 開始角度
    {"\x8FI\x97\xB9\x8Ap\x93x", 0, 9999, 1440}, // 終了角度
    {},
    {},
    // 10 円
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x94\xBC\x8C" "a(dot)", 0, 640, 640}, // 開始半径(dot)
    {"\x8FI\x97\xB9\x94\xBC\x8C" "a(dot)", 0, 640, 0}, // 終了半径(dot)
    {"\x89~\x82\xCC\x91" "e\x82\xB3(dot)", 1, 48, 8}, // 円の粗さ(dot)
    {},
    // 11 拡大
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x95\x9D(dot)", 0, 6400, 640}, // 開始幅(dot)
    {"\x8FI\x97\xB9\x95\x9D(dot)", 0, 6400, 1280}, // 終了幅(dot)
    {},
    {},
    // 12 レンズ
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8B\x97\x97\xA3", 0, 1500, 1500}, // 開始距離
    {"\x8FI\x97\xB9\x8B\x97\x97\xA3", 0, 1500, 5}, // 終了距離
    {"\x83Y\x83\x8CX(dot)", -320, 320, 0}, // ズレX(dot)
    {"\x83Y\x83\x8CY(dot)", -240, 240, 0}, // ズレY(dot)
    // 13 モザイク
    {"\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4(1/10s)", 1, 9999, 10}, // 実行時間(1/10s)
    {"\x8AJ\x8En\x8B\xAD\x93x", 1, 240, 1}, // 開始強度
    {"\x8FI\x97\xB9\x8B\xAD\x93x", 1, 240, 60}, // 終了強度
    {},
    {},
};

// Same two-line shape as the character notes, but the remarks differ, so the two tables cannot be
// shared. レンズ is called too slow in both modes here, while the character note calls it merely slow
// without Direct3D, and 回転 is called slow without Direct3D. Index 12 holds the note of kind 13,
// and the empty string after it keeps the length equal to that of the other screen tables.
const char* const ScrEffectNotes[kScrEffectKindCount] = {
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 1: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 2: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 3: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 4: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F", // 5: Direct3D有効時： / Direct3D無効時：
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 6: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 7: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x91\xAC\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x91\xAC\x82\xA2", // 8: Direct3D有効時：速い / Direct3D無効時：速い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x92x\x82\xA2", // 9: Direct3D有効時： / Direct3D無効時：遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 10: Direct3D有効時：やや遅い / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x82\xE2\x82\xE2\x92x\x82\xA2", // 11: Direct3D有効時： / Direct3D無効時：やや遅い
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x92x\x89\xDF\x82\xAC\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x92x\x89\xDF\x82\xAC", // 12: Direct3D有効時：遅過ぎ / Direct3D無効時：遅過ぎ
    "Direct3D\x97L\x8C\xF8\x8E\x9E\x81" "F\x92x\x89\xDF\x82\xAC\nDirect3D\x96\xB3\x8C\xF8\x8E\x9E\x81" "F\x89\xE6\x96\xCA\x82\xAA" "16bit\x90" "F\x88\xC8\x8F\xE3\x82\xBE\x82\xC6\x92x\x89\xDF\x82\xAC", // 13: Direct3D有効時：遅過ぎ / Direct3D無効時：画面が16bit色以上だと遅過ぎ
    "",
};

namespace {

// The one place where kind and parameter are checked. Kinds count from 0, where the row is blank,
// while parameters count from 1. The number of kinds is passed in because the table arrives as a
// bare pointer that no longer carries its length.
const ParamDescriptor& DescriptorAt(const ParamDescriptor* table, int kinds, int32_t kind, int parameter)
{
    // Static so that the returned reference stays valid after the call. Requests out of range
    // share this one object, so callers get a blank descriptor and need no null test.
    static const ParamDescriptor empty{};
    if (kind < 0 || kind >= kinds || parameter < 1 || parameter > kEffectParamCount)
        return empty;
    // Character kind 4 with parameter 5 gives 4 * 5 + 5 - 1 = 24, the last entry of 波（横）, and kind
    // 0 with parameter 1 gives 0. Without the check above, parameter 6 would quietly read the
    // first entry of the next kind, and a negative kind would point before the table.
    return table[kind * kEffectParamCount + parameter - 1];
}

} // namespace

// Takes the kind as numbered in the table's row comments, so 1 is 破裂, whose name is at index 0.
// Kind 0 and a kind past the last row both come back blank, the first from the table's own blank
// row and the second from the fallback object.
const ParamDescriptor& CharaEffectParamDesc(int32_t kind, int parameter)
{
    return DescriptorAt(CharaEffectParamDescs, kCharaEffectKindCount, kind, parameter);
}

// Takes screen kinds only. A character kind passed here is not noticed: 5 gives the entries of
// 分割（縦） instead of 波（縦）, while 14 to 16, which have entries for characters, come back blank.
const ParamDescriptor& ScrEffectParamDesc(int32_t kind, int parameter)
{
    return DescriptorAt(ScrEffectParamDescs, kScrEffectKindCount, kind, parameter);
}
