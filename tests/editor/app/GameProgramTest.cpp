// The game program's mark read from crafted files, and the search for the program.
#include "app/GameProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Writes the low bytes of value at offset at, lowest byte first: 64 in 2 bytes becomes 0x40, 0x00.
// It overwrites and never grows out, which must already reach at + bytes.
void Put(std::vector<unsigned char>& out, uint64_t value, int bytes, size_t at)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// A little-endian ELF64 file: header, names, the marker section's contents, then the
// section table (null, names, the section named `section` holding `contents`).
std::vector<unsigned char> Elf(const std::string& section, const std::string& contents)
{
    // The length 11 is given because the literal begins with a zero byte and would otherwise make
    // an empty string. The section's own name therefore starts at index 11.
    const std::string names = std::string("\0.shstrtab\0", 11) + section + '\0';
    // The table is rounded up to a multiple of 8. With ".pellicor_game" and "GAME" the names take
    // 26 bytes from 64, the contents start at 90 and end at 94, and the table starts at 96.
    const size_t namesAt = 64, contentsAt = namesAt + names.size(), tableAt = (contentsAt + contents.size() + 7) & ~7u;
    std::vector<unsigned char> out(tableAt + 3 * 64, 0);
    const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), out.begin());
    Put(out, tableAt, 8, 40);  // e_shoff
    Put(out, 64, 2, 58);       // e_shentsize
    Put(out, 3, 2, 60);        // e_shnum
    Put(out, 1, 2, 62);        // e_shstrndx
    std::copy(names.begin(), names.end(), out.begin() + static_cast<long>(namesAt));
    std::copy(contents.begin(), contents.end(), out.begin() + static_cast<long>(contentsAt));
    const struct {
        uint64_t name, offset, size;
    } sections[2] = {{1, namesAt, names.size()}, {11, contentsAt, contents.size()}};
    for (int i = 0; i < 2; ++i) {
        // Entry 0 stays all zero as the null section, hence i + 1. With the table at 96 the
        // marker's entry is at 224, its offset field at 248 and its size field at 256.
        const size_t at = tableAt + static_cast<size_t>(i + 1) * 64;
        Put(out, sections[i].name, 4, at);
        Put(out, sections[i].offset, 8, at + 24);
        Put(out, sections[i].size, 8, at + 32);
    }
    return out;
}

void WriteProgram(const std::string& name, const std::vector<unsigned char>& bytes, mode_t mode = 0755)
{
    // The mode is set by chmod after the write, so the umask has no part in it.
    WriteBytes(name, bytes);
    ::chmod(name.c_str(), mode);
}

TEST(GameMarker, ReadsOnlyTheExactMark)
{
    TempDir dir;
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        bool marked;
    } cases[] = {
        {"game", Elf(".pellicor_game", "GAME"), true},
        {"lower", Elf(".pellicor_game", "game"), false},
        {"longer", Elf(".pellicor_game", "GAME!"), false},
        {"other_section", Elf(".rodata", "GAME"), false},
        {"script", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'G', 'A', 'M', 'E', '\n'}, false},
        {"empty", {}, false},
    };
    // One accepted case stands against near misses: other letter case, one byte too many, the
    // right contents in another section, and the word in a file that is no ELF.
    for (const auto& c : cases) {
        WriteProgram(c.name, c.bytes);
        EXPECT_EQ(HasGameMarker(c.name), c.marked) << c.name;
    }
    ::mkdir("folder", 0755);
    EXPECT_FALSE(HasGameMarker("folder"));
    EXPECT_FALSE(HasGameMarker("missing"));
}

TEST(GameMarker, EveryTruncationOrDamageIsRefused)
{
    TempDir dir;
    const std::vector<unsigned char> whole = Elf(".pellicor_game", "GAME");
    // The whole file is 288 bytes, so the cuts run from 0 to 287 bytes; even the loss of the
    // section table's last byte must be refused.
    for (size_t size = 0; size < whole.size(); ++size) {
        WriteProgram("cut", std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(size)));
        EXPECT_FALSE(HasGameMarker("cut")) << size;
    }
    // Offsets and counts that point outside the file.
    for (size_t at : {size_t(40), size_t(58), size_t(60), size_t(62)}) {
        std::vector<unsigned char> bad = whole;
        // Only two bytes change: at 40 the table's offset goes from 96 to 65535, far past the end
        // of the file.
        Put(bad, 0xFFFF, 2, at);
        WriteProgram("bad", bad);
        EXPECT_FALSE(HasGameMarker("bad")) << at;
    }
}

TEST(GameMarker, SearchTakesAMarkedExecutableOrTheConfiguredOne)
{
    TempDir dir;
    cPrjOption options;
    // The old value shows that a failed search empties the result instead of leaving it alone.
    std::string program = "stale";
    options.m_bAutoSearch = 1;
    EXPECT_FALSE(FindGameProgram(options, program));
    EXPECT_TRUE(program.empty());

    // Neither file may be found: the first has the word in the wrong section, the second has the
    // mark but no execute permission.
    WriteProgram("plain", Elf(".rodata", "GAME"));
    WriteProgram("not_executable", Elf(".pellicor_game", "GAME"), 0644);
    EXPECT_FALSE(FindGameProgram(options, program));
    WriteProgram("marked", Elf(".pellicor_game", "GAME"));
    ASSERT_TRUE(FindGameProgram(options, program));
    EXPECT_EQ(program, "marked");

    options.m_bAutoSearch = 0;
    const struct {
        const char* path;
        bool found;
    } configured[] = {{"marked", true}, {"plain", false}, {"not_executable", false}, {"missing", false}, {"", false}};
    // program still holds "marked" from the first round when "plain" is tried, so that failure has
    // to clear it.
    for (const auto& c : configured) {
        options.m_strGamePath = c.path;
        EXPECT_EQ(FindGameProgram(options, program), c.found) << c.path;
        EXPECT_EQ(program, c.found ? std::string(c.path) : std::string()) << c.path;
    }
}

} // namespace
