#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The editor's check of a code statement (the text of a "コードの実行" command): the
// statement is evaluated with the grammar of the game's evaluator but without game state;
// every error shows an error box and makes the check fail.

// What the check draws and shows: the next number 0..32767 of the random generator, and
// one error box with its text. Tests replace both.
struct CodeCheckHooks {
    std::function<int32_t()> nextRandom;
    std::function<void(const std::string& message)> errorBox;
};

// The editor's own hooks: its runtime random generator and the "エラー" box.
const CodeCheckHooks& EditorCodeCheckHooks();

// 1 when the statement passed, 0 after one error box or more. The context value is
// handed down the evaluation and not used. A statement of kCodeBufferSize bytes or more,
// which the game does not run, fails at once.
int CheckCodeExpression(const std::string& text, int32_t context, const CodeCheckHooks& hooks = EditorCodeCheckHooks());

// Groups and calls nested deeper than this fail the check with an error box.
constexpr int kMaxCodeNesting = 256;

// Error boxes one check shows; the errors past them are counted in one more box.
constexpr int kMaxCodeCheckBoxes = 5;

// The evaluation steps of the check, for tests: one check's state and hooks.
class cCodeCheck {
public:
    explicit cCodeCheck(const CodeCheckHooks& hooks) : hooks_(hooks) {}

    // Evaluates a text with groups and "rand" calls.
    int32_t EvalCodeExpression(const std::string& text, int32_t context);
    // Evaluates a text without groups or calls.
    int32_t EvalFlatExpression(const std::string& text);

    bool Failed() const { return failed_; }
    // The error of a statement that the game would not run for its length.
    void TooLong();
    // The box that counts the errors found past kMaxCodeCheckBoxes, when there were any.
    void ShowUnshownCount();

private:
    int32_t EvalPart(const std::string& text, const std::vector<size_t>& closes, size_t begin, size_t end,
                     int32_t context, int depth);
    void Error(const std::string& message);

    CodeCheckHooks hooks_;
    bool failed_ = false;
    bool tooDeep_ = false;
    int errors_ = 0;  // found in this check
};

// Value of every variable and status while a statement is checked: odd, so that no
// product of them wraps to 0, and beyond every variable's range, so that an ordinary
// statement does not subtract it away to a divisor of 0.
constexpr int32_t kCodeCheckStateValue = 1000001;
