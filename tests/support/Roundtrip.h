#pragma once
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <string>

// Runs build/bin/pellicor-roundtrip IN OUT and returns its exit code (-1 when it could not run).
inline int RunRoundtrip(const std::string& in, const std::string& out, std::string* errorText = nullptr)
{
    std::string errFile = out + ".stderr";
    std::string cmd = std::string("'") + PELLICOR_BIN_DIR + "/pellicor-roundtrip' '" + in + "' '" + out + "' 2>'" +
                      errFile + "'";
    int status = std::system(cmd.c_str());
    if (errorText) {
        FILE* fp = std::fopen(errFile.c_str(), "rb");
        errorText->clear();
        if (fp) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
                errorText->append(buffer, n);
            std::fclose(fp);
        }
    }
    std::remove(errFile.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
