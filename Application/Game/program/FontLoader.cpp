#include "FontLoader.h"

#include "FontModule.h"
#include "framework/Log.h"
#include "ProgramModule.h"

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
    std::call_once(m_Started, [this] { m_Thread = std::thread([this] { Load(); }); });
}

cFontLoader::~cFontLoader()
{
    if (m_Thread.joinable())
        Rasterizer();
}

IGlyphRasterizer* cFontLoader::Rasterizer()
{
    Prepare();
    std::call_once(m_Joined, [this] {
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
