/*
 * Loads the font library once, on a thread where one can be had, and opens faces through its
 * rasteriser. Load fills m_pRasterizer and m_strError without a lock, so both are read only after
 * the join in Rasterizer, which OpenFace passes through.
 */
#include "FontLoader.h"

#include "FontFileCache.h"
#include "FontModule.h"
#include "framework/Path.h"
#include "framework/Log.h"
#include "framework/Thread.h"
#include "ProgramModule.h"

#include <link.h>

void cFontLoader::Load()
{
    // Never unloaded: the faces' code lives in it until the program ends.
    const ProgramModule module = OpenProgramModule(kFontModuleFile, kFontModuleEntry);
    if (module.entry)
        m_pRasterizer.reset(reinterpret_cast<CreateGlyphRasterizerFn>(module.entry)());
    else
        m_strError = module.error;
}

void cFontLoader::Prepare()
{
    std::call_once(m_Started, [this] { StartThreadOrRunHere(m_Thread, [this] { Load(); }); });
}

cFontLoader::~cFontLoader()
{
    // Destroying a std::thread that is still joinable would terminate the program; Rasterizer
    // joins it and logs a load error.
    if (m_Thread.joinable())
        Rasterizer();
}

IGlyphRasterizer* cFontLoader::Rasterizer()
{
    Prepare();
    std::call_once(m_Joined, [this] {
        if (m_Thread.joinable())
            m_Thread.join();
        if (!m_strError.empty())
            WriteLog("fonts: %s", m_strError.c_str());
    });
    return m_pRasterizer.get();
}

std::unique_ptr<IFontFace> cFontLoader::OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width)
{
    IGlyphRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->OpenFace(sjisFaceName, height, width) : nullptr;
}

std::vector<std::string> cFontLoader::DecidingFiles()
{
    std::vector<std::string> files = {ProgramFolder() + "/" + kFontModuleFile, fontcache::DefaultFile()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // Only absolute paths name files to check: the main program is listed with an empty
            // name, the kernel's vDSO with a bare one.
            if (info->dlpi_name && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            // A non-zero return would end the walk early.
            return 0;
        },
        &files);
    return files;
}
