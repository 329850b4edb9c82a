/*
 * Answers which font file belongs to a family name, from memory first, then from the cache file,
 * and last from fontconfig, which is opened at run time. Find runs all of this under one mutex: it
 * reads the cache file on the first call, asks LookUp for a name it does not know, and saves all
 * known answers together with the paths that decided them. The library and its configuration are
 * loaded only when a name is missing from the cache, and then stay for later names.
 */
#include "FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <dlfcn.h>
#include <strings.h>

namespace {

// The font configuration's functions, from its library opened on first use.
#define PELLICOR_FONTCONFIG_FUNCTIONS(X)                                                                          \
    X(FcInitLoadConfigAndFonts)                                                                                  \
    X(FcConfigDestroy) X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcPatternCreate)            \
    X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternGetString) X(FcPatternGetInteger)                       \
    X(FcConfigGetConfigFiles) X(FcConfigGetFontDirs) X(FcStrListNext) X(FcStrListDone)

struct FontConfigLibrary {
// decltype takes only the function's type from the header and does not refer to the function
// itself, so the program needs no link to the library.
#define PELLICOR_FONTCONFIG_MEMBER(name) decltype(&::name) name = nullptr;
    PELLICOR_FONTCONFIG_FUNCTIONS(PELLICOR_FONTCONFIG_MEMBER)
#undef PELLICOR_FONTCONFIG_MEMBER

    FontConfigLibrary()
    {
        void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
#define PELLICOR_FONTCONFIG_SYMBOL(name) name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));
        PELLICOR_FONTCONFIG_FUNCTIONS(PELLICOR_FONTCONFIG_SYMBOL)
#undef PELLICOR_FONTCONFIG_SYMBOL
    }
    // One missing function makes the whole library count as absent, so callers need not test
    // single pointers.
    bool Loaded() const
    {
        bool all = true;
#define PELLICOR_FONTCONFIG_LOADED(name) all = all && name != nullptr;
        PELLICOR_FONTCONFIG_FUNCTIONS(PELLICOR_FONTCONFIG_LOADED)
#undef PELLICOR_FONTCONFIG_LOADED
        return all;
    }
};

// Never closed: configurations made by it live until the program ends.
const FontConfigLibrary* FontConfig()
{
    // A local static is built once even when several threads arrive together, so the library is
    // opened at most once.
    static const FontConfigLibrary library;
    return library.Loaded() ? &library : nullptr;
}

// Copies the strings and then releases the list, which must not be used afterwards; a null list
// adds nothing.
void AddAll(const FontConfigLibrary& fc, FcStrList* list, std::vector<std::string>& paths)
{
    if (!list)
        return;
    while (FcChar8* path = fc.FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<const char*>(path));
    fc.FcStrListDone(list);
}

}  // namespace

FontFinder::FontFinder(std::string cacheFile) : m_strCacheFile(std::move(cacheFile)) {}

FontFinder::~FontFinder()
{
    // m_pConfig is only ever set through a loaded library, so FontConfig() is not null here.
    if (m_pConfig)
        FontConfig()->FcConfigDestroy(m_pConfig);
}

bool FontFinder::Find(const std::string& family, std::string& file, int& index)
{
    if (family.empty())
        return false;
    // Held through the look-up and the save, so two threads asking for one new name cause a single
    // query, and m_pConfig is touched by one thread at a time.
    std::lock_guard lock(m_Mutex);
    if (!m_bCacheRead) {
        // Set before the result is known, so a missing or stale file is tried only once.
        m_bCacheRead = true;
        fontcache::Load(m_strCacheFile, m_Known);
    }
    auto it = m_Known.find(family);
    if (it == m_Known.end()) {
        fontcache::Match match;
        const bool asked = LookUp(family, match);
        // A failure is remembered too and not asked again, but it does not by itself cause a
        // write: without a configuration there would be no deciding paths to stamp.
        it = m_Known.emplace(family, match).first;
        if (asked)
            fontcache::Save(m_strCacheFile, m_Known, DecidingPaths());
    }
    file = it->second.file;
    index = it->second.index;
    return it->second.found;
}

// False when the configuration could not be asked (nothing then to keep).
bool FontFinder::LookUp(const std::string& family, fontcache::Match& match)
{
    const FontConfigLibrary* fc = FontConfig();
    if (!m_bConfigTried && fc) {
        m_bConfigTried = true;
        m_pConfig = fc->FcInitLoadConfigAndFonts();
    }
    // Also covers a missing library, since m_pConfig then stays null; past this point `fc` can be
    // used.
    if (!m_pConfig)
        return false;
    FcPattern* pattern = fc->FcPatternCreate();
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions have to come before FcFontMatch, which expects a pattern completed by
    // them.
    fc->FcConfigSubstitute(m_pConfig, pattern, FcMatchPattern);
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = fc->FcFontMatch(m_pConfig, pattern, &result);
    fc->FcPatternDestroy(pattern);
    // The configuration was asked and had no answer, so this counts as a "not found" worth
    // keeping.
    if (!found)
        return true;
    FcChar8* name = nullptr;
    // FcFontMatch gives the nearest font, not necessarily the one named, so a name that is not
    // installed may yield some fallback. The match counts only if one of the font's family names,
    // tried in turn from index 0, equals the name asked for.
    for (int i = 0; !match.found && fc->FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        match.found = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    FcChar8* path = nullptr;
    if (match.found && fc->FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) {
        // The string belongs to the pattern `found`, so it is copied before that pattern is
        // destroyed.
        match.file = reinterpret_cast<const char*>(path);
        if (fc->FcPatternGetInteger(found, FC_INDEX, 0, &match.index) != FcResultMatch)
            match.index = 0;
    } else {
        match.found = false;
    }
    fc->FcPatternDestroy(found);
    return true;
}

// What the configuration's answers came from: its files and the folders they are in,
// the font folders it scanned, and the user's files it would read were they there.
std::vector<std::string> FontFinder::DecidingPaths()
{
    // Requires a successful LookUp before it, as in Find; otherwise the library or m_pConfig could
    // be null.
    const FontConfigLibrary& fc = *FontConfig();
    std::vector<std::string> files;
    AddAll(fc, fc.FcConfigGetConfigFiles(m_pConfig), files);
    std::vector<std::string> paths = files;
    for (const std::string& file : files) {
        const size_t slash = file.rfind('/');
        // The folder is added because a file put into it or removed changes the folder's times:
        // "/etc/fonts/fonts.conf" adds "/etc/fonts". A file directly under the root adds no
        // folder.
        if (slash != std::string::npos && slash > 0)
            paths.push_back(file.substr(0, slash));
    }
    AddAll(fc, fc.FcConfigGetFontDirs(m_pConfig), paths);
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        paths.push_back(std::string(config) + "/fontconfig");
    if (home && home[0] == '/') {
        paths.push_back(std::string(home) + "/.config/fontconfig");
        paths.push_back(std::string(home) + "/.fonts.conf");
        paths.push_back(std::string(home) + "/.fonts.conf.d");
    }
    return paths;
}
