#pragma once
#include "draw/GlyphRasterizer.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The system font from the font library, loaded on a thread of its own from Prepare (or
// the first face opened, which waits for it). Faces must be closed before this ends.
class cFontLoader : public IGlyphRasterizer {
public:
    cFontLoader() = default;
    ~cFontLoader() override;
    cFontLoader(const cFontLoader&) = delete;
    cFontLoader& operator=(const cFontLoader&) = delete;

    std::unique_ptr<IFontFace> OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width) override;
    void Prepare() override;

    // What decides the glyphs besides the font files: the font library's file and every
    // library loaded with it (all the program has loaded), and the font files' cache.
    static std::vector<std::string> DecidingFiles();

private:
    // The library's rasteriser once loaded; null when it could not be loaded.
    IGlyphRasterizer* Rasterizer();

    void Load();

    std::thread m_Thread;
    std::once_flag m_Started;
    std::once_flag m_Joined;
    std::unique_ptr<IGlyphRasterizer> m_pRasterizer;
    std::string m_strError;
};
