/*
 * Reports file problems to the log and in an error box while holding back repeats. The public
 * functions build a cause key, a log line and a box text, and all of them end in Tell, which
 * checks the line and the cause against two separate sets. A new line with a known cause is
 * therefore logged without a box. The sets last for the whole run unless ForgetToldFileProblems
 * empties them.
 */
#include "framework/FileProblem.h"

#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <mutex>
#include <set>

namespace {

// %s の保存に失敗しました！
const char* const kSaveFailedFormat = "%s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\n%s";
// %s の読み込みに失敗しました！
const char* const kReadFailedFormat =
    "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\n%s";

struct Told {
    std::mutex mutex;
    std::set<std::string> lines;
    std::set<std::string> causes;
};

Told& TellOnce()
{
    static Told told;
    return told;
}

// The log line once; the box once per cause, or every time when `boxEveryTime`.
void Tell(const std::string& cause, const std::string& line, const std::string& boxText, bool boxEveryTime)
{
    bool newLine = false, newCause = false;
    {
        // Both decisions are made under the lock, but logging and the box come after its release,
        // so an open box does not block other threads that report problems.
        Told& told = TellOnce();
        std::lock_guard lock(told.mutex);
        newLine = told.lines.insert(line).second;
        newCause = told.causes.insert(cause).second;
    }
    if (newLine)
        WriteLog("%s", line.c_str());
    if (newCause || boxEveryTime)
        ErrMesBox(boxText.c_str());
}

std::string SaveFailedText(const std::string& file, const std::string& line, const std::string& reason)
{
    return FormatString(kSaveFailedFormat, file.c_str(), (reason.empty() ? line : reason).c_str());
}

} // namespace

void TellFileProblem(const std::string& cause, const std::string& line, const std::string& boxText)
{
    Tell(cause, line, boxText, false);
}

void TellSaveFailed(const std::string& file, const std::string& line, const std::string& reason)
{
    // The prefix keeps save causes apart from read causes, so a box about reading a file does not
    // silence one about saving it.
    Tell("save " + file, line, SaveFailedText(file, line, reason), false);
}

void TellAskedSaveFailed(const std::string& file, const std::string& line, const std::string& reason)
{
    // Shares its key with TellSaveFailed: this box also silences later ones there.
    Tell("save " + file, line, SaveFailedText(file, line, reason), true);
}

void TellReadRefused(const std::string& cause, const std::string& file, const std::string& line)
{
    TellFileProblem("read " + cause, line, FormatString(kReadFailedFormat, file.c_str(), line.c_str()));
}

void ForgetToldFileProblems()
{
    Told& told = TellOnce();
    std::lock_guard lock(told.mutex);
    told.lines.clear();
    told.causes.clear();
}
