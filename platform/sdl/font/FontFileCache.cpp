/*
 * Keeps font look-up answers in a small text file that also carries the evidence for them. Save
 * writes a header, the environment lines, one stamp line per path, the face lines and a closing
 * line, and Load expects that same order. Load does not interpret the evidence: it builds the
 * environment and stamp lines afresh with the helpers Save uses and compares the text, so a change
 * to a line's format must stay common to both. The first difference rejects the whole file. The
 * file is replaced by a rename.
 */
#include "FontFileCache.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fontcache {

namespace {

const char* const kHeader = "pellicor-font-files 1";

// What the font configuration reads besides its files: where they are, and the languages
// that order its answers.
const char* const kEnvironment[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                    "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FC_LANG",
                                    "LC_ALL", "LC_CTYPE", "LANG"};

// One field of a line: no tab or line end in it.
bool Plain(const std::string& text)
{
    return text.find_first_of("\t\n") == std::string::npos;
}

// Splits at every tab and keeps empty fields, so the result has at least one element and fields[0]
// can be read even for an empty line. "face\t\t0" gives "face", "" and "0".
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Accepts only text that is a number from end to end: "12x" stops before the end and fails, as do
// empty text and a value too large for the type.
bool ToNumber(const std::string& text, long long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The environment lines as written now.
std::vector<std::string> EnvironmentLines()
{
    std::vector<std::string> lines;
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        // The 0 or 1 keeps an unset variable apart from one set to nothing, which would otherwise
        // give the same line.
        lines.push_back(std::string("env\t") + name + (value ? std::string("\t1\t") + value : std::string("\t0\t")));
    }
    return lines;
}


}  // namespace

std::string StampLine(const std::string& path)
{
    struct stat st;
    // The -1 values stay when stat fails, so a file that was missing and appears later changes its
    // line just as an edited one does.
    long long numbers[4] = {-1, -1, -1, -1};
    if (::stat(path.c_str(), &st) == 0) {
        // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005.
        numbers[0] = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        numbers[1] = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
        numbers[2] = static_cast<long long>(st.st_size);
        numbers[3] = static_cast<long long>(st.st_ino);
    }
    std::string line = "stamp";
    for (long long n : numbers)
        line += "\t" + std::to_string(n);
    return line + "\t" + path;
}

std::string DefaultFile()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only an absolute path is taken; a relative or empty value falls through to HOME.
    if (cache && cache[0] == '/')
        return std::string(cache) + "/pellicor/font-files";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/pellicor/font-files";
    return std::string();
}

bool Load(const std::string& cacheFile, Matches& matches)
{
    matches.clear();
    if (cacheFile.empty())
        return false;
    std::ifstream in(cacheFile);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    // The lines must come in the order of kEnvironment, as Save wrote them.
    for (const std::string& expected : EnvironmentLines())
        if (!std::getline(in, line) || line != expected)
            return false;
    // Filled apart from `matches`, which therefore stays empty whichever later line is refused.
    Matches read;
    bool ended = false;
    while (std::getline(in, line)) {
        if (in.eof())  // a last line without its line end was cut short
            return false;
        const std::vector<std::string> fields = Fields(line);
        long long number = 0;
        if (fields[0] == "stamp" && fields.size() == 6 && !fields[5].empty()) {
            for (size_t i = 1; i < 5; ++i)
                if (!ToNumber(fields[i], number))
                    return false;
            // Rebuilding the line from the file's present state compares both times, size and
            // inode in one step.
            if (StampLine(fields[5]) != line)
                return false;
        } else if (fields[0] == "face" && fields.size() == 5 && (fields[2] == "0" || fields[2] == "1") &&
                   ToNumber(fields[3], number) && number >= 0 && number <= 0xFFFF) {
            Match& match = read[fields[1]];
            match.found = fields[2] == "1";
            match.index = static_cast<int>(number);
            match.file = fields[4];
            if (match.found && match.file.empty())
                return false;
        } else if (fields[0] == "end" && fields.size() == 1) {
            ended = true;
            break;
        } else {
            return false;
        }
    }
    if (!ended)
        return false;
    // Reached only after the "end" line, so a file cut off between two lines is refused as well.
    matches = std::move(read);
    return true;
}

bool Save(const std::string& cacheFile, const Matches& matches, const std::vector<std::string>& decidingPaths)
{
    if (cacheFile.empty())
        return false;
    std::ostringstream text;
    text << kHeader << '\n';
    for (const std::string& line : EnvironmentLines()) {
        // A value with a line end would spread over two lines and could never match in Load. Tabs
        // do no harm here, because these lines are compared whole and not split.
        if (line.find('\n') != std::string::npos)
            return false;
        text << line << '\n';
    }
    std::set<std::string> stamped;
    std::vector<std::string> paths = decidingPaths;
    for (const auto& [family, match] : matches)
        if (match.found)
            paths.push_back(match.file);
    for (const std::string& path : paths) {
        if (path.empty() || !Plain(path))
            return false;
        // A path may be both a deciding path and a found font, or several families may share one
        // file; the set lets each be stamped once.
        if (stamped.insert(path).second)
            text << StampLine(path) << '\n';
    }
    for (const auto& [family, match] : matches) {
        if (!Plain(family) || !Plain(match.file))
            return false;
        text << "face\t" << family << '\t' << (match.found ? 1 : 0) << '\t' << match.index << '\t' << match.file << '\n';
    }
    text << "end\n";
    return ReplaceFile(cacheFile, text.str());
}

bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    // Written beside the file and renamed over it, so that no reader sees half of it.
    std::error_code ec;
    // The error is not looked at here: without the folder, mkstemp fails and false is returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A short write counts as a failure, so an incomplete file is never renamed into place.
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first in the condition so that the descriptor is closed even after a failed
    // write.
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace fontcache
