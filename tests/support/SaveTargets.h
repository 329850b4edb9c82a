#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// Files of each kind a save may have to replace, set up in the current folder: plain,
// private, read-only, another user's, reached through a link, a chain of links or a
// link to no file yet. A save given `name` must leave `file` holding the new bytes with
// `mode` and its extended attribute (where the file system keeps user attributes), or, when
// `saved` is false, refuse and leave its old bytes; the names in `links` still links, and no
// temporary behind.
struct SaveTarget {
    std::string name;
    std::string file;
    mode_t mode = 0;
    bool saved = true;
    std::vector<std::string> links;
    uid_t owner = 0;  // checked where the tests may give files away
    std::string attribute;  // "user.NAME=VALUE" the file carries; "" where none could be set
};

// The value of the extended attribute `name` of `path`; "-" when it has none.
inline std::string ExtendedAttribute(const std::string& path, const std::string& name)
{
    char value[256];
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    return got < 0 ? std::string("-") : std::string(value, static_cast<size_t>(got));
}

// Sets the targets up, each of their files (where one exists) holding `old`.
inline std::vector<SaveTarget> MakeSaveTargets(const std::vector<unsigned char>& old)
{
    namespace fs = std::filesystem;
    fs::create_directories("a");
    fs::create_directories("real");
    const std::string real = fs::absolute("real").string();
    const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    auto write = [&](const std::string& path, mode_t mode) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()),
                                                    static_cast<std::streamsize>(old.size()));
        ::chmod(path.c_str(), mode);
    };
    std::vector<SaveTarget> targets;
    write("a/plain.dat", 0644);
    targets.push_back({"a/plain.dat", "a/plain.dat", 0644, true, {}, ::geteuid(), ""});
    write("a/private.dat", 0600);
    targets.push_back({"a/private.dat", "a/private.dat", 0600, true, {}, ::geteuid(), ""});
    write("a/readonly.dat", 0444);
    targets.push_back({"a/readonly.dat", "a/readonly.dat", 0444, false, {}, ::geteuid(), ""});
    write("real/linked.dat", 0640);
    fs::create_symlink("../real/linked.dat", "a/link.dat");
    targets.push_back({"a/link.dat", "real/linked.dat", 0640, true, {"a/link.dat"}, ::geteuid(), ""});
    write("real/chained.dat", 0600);
    fs::create_symlink(real + "/chained.dat", "a/hop.dat");
    fs::create_symlink("hop.dat", "a/chain.dat");
    targets.push_back({"a/chain.dat", "real/chained.dat", 0600, true, {"a/chain.dat", "a/hop.dat"}, ::geteuid(), ""});
    fs::create_symlink("../real/missing.dat", "a/dangling.dat");
    targets.push_back({"a/dangling.dat", "real/missing.dat", 0666 & ~mask, true, {"a/dangling.dat"}, ::geteuid(), ""});
    write("real/readonly.dat", 0444);
    fs::create_symlink("../real/readonly.dat", "a/readonly-link.dat");
    targets.push_back({"a/readonly-link.dat", "real/readonly.dat", 0444, false, {"a/readonly-link.dat"}, ::geteuid(), ""});
    write("a/owned.dat", 0640);
    if (::chown("a/owned.dat", 4242, 4243) == 0)
        targets.push_back({"a/owned.dat", "a/owned.dat", 0640, true, {}, 4242, ""});
    for (SaveTarget& target : targets) {
        const std::string value = "kept " + target.file;
        // A read-only file takes an attribute only from its owner's write permission.
        const mode_t mode = target.mode;
        ::chmod(target.file.c_str(), mode | S_IWUSR);
        if (::setxattr(target.file.c_str(), "user.pellicor", value.data(), value.size(), 0) == 0)
            target.attribute = "user.pellicor=" + value;
        ::chmod(target.file.c_str(), mode);
    }
    return targets;
}

// What a save left of `target` against what it should have: "" when all is as it should be.
inline std::string CheckSaveTarget(const SaveTarget& target, const std::vector<unsigned char>& old,
                                   const std::vector<unsigned char>& now)
{
    namespace fs = std::filesystem;
    std::string wrong;
    struct stat st{};
    if (::lstat(target.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        wrong += " not a regular file;";
    } else {
        if ((st.st_mode & 07777) != target.mode)
            wrong += " mode " + std::to_string(st.st_mode & 07777) + ";";
        if (st.st_uid != target.owner)
            wrong += " owner " + std::to_string(st.st_uid) + ";";
        if (!target.attribute.empty()) {
            const size_t equals = target.attribute.find('=');
            const std::string value = ExtendedAttribute(target.file, target.attribute.substr(0, equals));
            if (value != target.attribute.substr(equals + 1))
                wrong += " attribute " + value + ";";
        }
    }
    std::ifstream in(target.file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes != (target.saved ? now : old))
        wrong += target.saved ? " not the new bytes;" : " not the old bytes;";
    for (const std::string& link : target.links)
        if (!fs::is_symlink(fs::symlink_status(link)))
            wrong += " " + link + " is no longer a link;";
    for (const char* folder : {"a", "real"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("~pellicor-", 0) == 0)
                wrong += " left " + entry.path().string() + ";";
    return wrong;
}
