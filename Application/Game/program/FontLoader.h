#pragma once
#include "draw/GlyphRasterizer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The system font from the font library, loaded on a thread of its own: Open starts
// loading the library, Prepare lets the thread make the rasteriser (which may write to
// the report, so not before the report is open); the first face opened waits for it.
// Faces must be closed before this ends.
class cFontLoader : public IGlyphRasterizer {
public:
    cFontLoader() = default;
    ~cFontLoader() override;
    cFontLoader(const cFontLoader&) = delete;
    cFontLoader& operator=(const cFontLoader&) = delete;

    void Open();
    std::unique_ptr<IFontFace> OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width) override;
    void Prepare() override;

private:
    // The library's rasteriser once loaded; null when it could not be loaded.
    IGlyphRasterizer* Rasterizer();

    void Load();

    std::thread m_Thread;
    std::once_flag m_Started;
    std::once_flag m_Joined;
    std::mutex m_Mutex;
    std::condition_variable m_PreparedChanged;
    bool m_bPrepared = false;
    std::unique_ptr<IGlyphRasterizer> m_pRasterizer;
    std::string m_strError;
};
