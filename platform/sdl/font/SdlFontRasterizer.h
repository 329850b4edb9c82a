#pragma once
#include "draw/GlyphRasterizer.h"

#include <string>

// The system font over SDL2_ttf (FreeType). A face name that an installed font carries
// as its family name opens that font; every other name opens IPA Gothic. Characters are
// drawn without antialiasing, so that they keep to the palette's colours.
class SdlFontRasterizer : public IGlyphRasterizer {
public:
    SdlFontRasterizer();
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    bool Ready() const { return m_bReady; }
    std::unique_ptr<IFontFace> OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width) override;

    // Finds the default face's file: from the files found on an earlier start when they
    // still hold, else from the font configuration (tens of milliseconds to load), which
    // the first face opened would otherwise wait for.
    static void LoadConfiguration();
    // The font file and face index that a face name opens; false when there is none.
    static bool FindFontFile(const std::string& utf8FaceName, std::string& file, int& index);

private:
    bool m_bReady = false;
};
