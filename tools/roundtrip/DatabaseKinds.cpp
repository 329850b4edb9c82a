// The ten database files, told by the names the project folder gives them.
#include "data/Database.h"
#include "roundtrip/Roundtrip.h"

namespace {

// The kind of a database file from its name, or kDbFileCount.
DatabaseFile DatabaseKindOf(const std::string& fileName)
{
    for (int i = 0; i < kDbFileCount; ++i) {
        std::string stored = DatabaseFileNames[i];
        if (SameFileName(fileName, stored.substr(stored.find_last_of('\\') + 1)))
            return static_cast<DatabaseFile>(i);
    }
    return kDbFileCount;
}

bool IsDatabaseFile(const std::string& fileName)
{
    return DatabaseKindOf(fileName) != kDbFileCount;
}

std::string LastComponent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RoundtripDatabaseFile(const std::string& in, const std::string& out, std::string& error)
{
    DatabaseFile which = DatabaseKindOf(LastComponent(in));
    cDatabase database;
    if (!database.LoadList(which, in.c_str()) || !database.SaveList(which, out.c_str())) {
        error = database.LastError();
        return false;
    }
    return true;
}

const RoundtripRegistrar registrar({"database list file", IsDatabaseFile, RoundtripDatabaseFile});

} // namespace
