#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "SampleProject.h"

// Puts the sample project into the current folder by copying a written one, far cheaper than
// drawing and synthesising it again for each test. Under ctest the copy comes from the sample
// that pellicor-make-sample wrote for the run; otherwise the first call of the test program
// writes it into a folder of its own (removed at exit).
inline bool WriteSampleProjectOnce(std::string& error)
{
    std::error_code ec;
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
#ifdef PELLICOR_TEST_SAMPLE
    if (std::filesystem::is_directory(PELLICOR_TEST_SAMPLE "/data", ec)) {
        std::filesystem::copy(PELLICOR_TEST_SAMPLE, ".", options, ec);
        if (ec)
            error = "copying the sample: " + ec.message();
        return !ec;
    }
#endif
    struct Master {
        std::string path;
        std::string error;
        bool written = false;
        Master()
        {
            char pattern[] = "/tmp/pellicor-sample-XXXXXX";
            const char* made = ::mkdtemp(pattern);
            char here[4096];
            if (!made || !::getcwd(here, sizeof here)) {
                error = "no folder for the sample";
                return;
            }
            path = made;
            if (::chdir(made) != 0) {
                error = "cannot enter " + path;
                return;
            }
            written = sample::WriteSampleProject(error);
            if (::chdir(here) != 0)
                written = false;
        }
        ~Master()
        {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    };
    static Master master;
    if (!master.written) {
        error = master.error;
        return false;
    }
    std::filesystem::copy(master.path, ".", options, ec);
    if (ec)
        error = "copying the sample: " + ec.message();
    return !ec;
}
