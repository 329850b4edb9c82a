#pragma once
#include <filesystem>
#include <string>

// Copies the sample game the build wrote (PELLICOR_SAMPLE_GAME, without a System.ini)
// into `folder` over what is there. False with `error` set when it cannot.
inline bool CopySampleGame(const std::string& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::copy(PELLICOR_SAMPLE_GAME, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec)
        error = std::string(PELLICOR_SAMPLE_GAME) + ": " + ec.message();
    return !ec;
}
