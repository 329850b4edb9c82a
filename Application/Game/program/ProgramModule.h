#pragma once
#include <string>

// A library in the program's folder, opened for good, and the function it exports.
struct ProgramModule {
    std::string path;
    void* entry = nullptr;
    std::string error;  // why `entry` is null
};

ProgramModule OpenProgramModule(const char* file, const char* entry);
