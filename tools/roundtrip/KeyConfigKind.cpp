// The key configuration "user_data\KeyConfig.dat": 108 raw bytes, no version.
#include "input/KeyConfig.h"
#include "roundtrip/Roundtrip.h"

#include "framework/FormatString.h"

namespace {

bool IsKeyConfig(const std::string& name)
{
    return SameFileName(name, "KeyConfig.dat");
}

// Writing starts only after a successful read, so an input that is refused leaves `out` untouched.
// Both reasons are composed here, each naming the file that failed.
bool RunKeyConfig(const std::string& in, const std::string& out, std::string& error)
{
    cKeyConfig config;
    if (!ReadKeyConfig(in.c_str(), config)) {
        error = FormatString("%s: not a key configuration of %d bytes", in.c_str(), static_cast<int>(kKeyConfigBytes));
        return false;
    }
    if (!WriteKeyConfig(out.c_str(), config)) {
        error = FormatString("%s: cannot write the file", out.c_str());
        return false;
    }
    return true;
}

// Constructed before main runs, which puts this kind in the list that main searches by file name.
const RoundtripRegistrar keyConfig({"key configuration (KeyConfig.dat)", IsKeyConfig, RunKeyConfig});

} // namespace
