#pragma once
#include "data/CommandKinds.h"

#include <cstddef>
#include <cstdint>
#include <string>

class cCharaObj;
class cCommandRun;
class cEdCommand;

// The statement language of コードの実行: one line of words separated by blanks that
// reads and assigns status values, variables and game values, with rand(lo, hi).

// Statements and every rewritten form pass through buffers of kCodeBufferSize bytes.

// Runs a statement for `chara`; 1 when it ran without error. A change of the
// character's HP or SP starts its gauge display.
int EvalCode(const std::string& text, cCharaObj& chara);
// Resolves groups in parentheses and calls of rand by rewriting the text, then
// evaluates it; recursive.
int32_t ParseCodeStatement(const std::string& text, cCharaObj& chara);
// Splits a rewritten statement into tokens and reduces them by operator level.
int32_t EvalCodeExpression(const std::string& text, cCharaObj& chara);
// Whether the last statement run by EvalCode (or any parse since) met an error.
bool CodeErrorFlag();

// Shortens a string to its text before the first zero byte, and to at most
// kCodeBufferSize - 1 bytes without splitting a double-byte character.
void CutAtNul(std::string& text);

void DoCode(cCharaObj& chara, cEdCommand& command);
void CmdCode(cCharaObj& chara, cCommandRun& run);
