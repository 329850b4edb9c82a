#pragma once
#include "FontFileCache.h"

#include <mutex>
#include <string>

struct _FcConfig;

// The installed font whose family name is a face name, looked up once a name for the
// program's life. The answers are kept in a cache file across starts; while it holds,
// the font configuration (tens of milliseconds to load) is not loaded at all, nor its
// library. A cache file that is missing, stale or unreadable is the same as none.
class FontFinder {
public:
    explicit FontFinder(std::string cacheFile);
    ~FontFinder();
    FontFinder(const FontFinder&) = delete;
    FontFinder& operator=(const FontFinder&) = delete;

    // The font file and face index of the font named `family` (ASCII case ignored).
    bool Find(const std::string& family, std::string& file, int& index);

private:
    bool LookUp(const std::string& family, fontcache::Match& match);
    std::vector<std::string> DecidingPaths();

    std::string m_strCacheFile;
    std::mutex m_Mutex;
    bool m_bCacheRead = false;
    fontcache::Matches m_Known;
    _FcConfig* m_pConfig = nullptr;
    bool m_bConfigTried = false;
};
