/*
 * Hands a fuzzing input to readers that open files by name. One static workspace, built by the
 * first write, moves the process into a fresh temporary folder; later writes reuse it, so a
 * repeated name overwrites the earlier input. A normal process exit deletes the folder.
 */
#include "FuzzSupport.h"

#include "framework/CheckedVector.h"
#include "framework/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

class SilentBoxes : public IMessageBoxes {
public:
    int Show(WindowRef, const std::string&, const std::string&, uint32_t type) override { return FirstButton(type); }
};

struct Workspace {
    std::string folder;
    SilentBoxes boxes;
    Workspace()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pellicor-fuzz-XXXXXX";
        // mkdtemp writes the real name over the X's in `pattern`, so chdir must come after it.
        if (::mkdtemp(pattern.data()) && ::chdir(pattern.c_str()) == 0)
            folder = pattern;
        else
            std::abort();
        SetMessageBoxes(&boxes);
        SetFatalCloseHook([] {});
    }
    ~Workspace()
    {
        // Withdrawn first, because the registered pointer is to a member of this object.
        SetMessageBoxes(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

void WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size)
{
    static Workspace workspace;
    FILE* fp = std::fopen(name.c_str(), "wb");
    if (!fp) {
        // The harness itself, not the reader: say why before stopping.
        std::perror(("writing the input " + workspace.folder + "/" + name).c_str());
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, fp) != size)
        std::abort();
    std::fclose(fp);
}
