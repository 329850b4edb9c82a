#pragma once
#include "draw/GlyphRasterizer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Lines measured and drawn on earlier starts, kept in a file so that a start can draw its
// first screens without the font library. The file holds the state of every file that
// decided those glyphs (the font files, the libraries that drew them); it holds only
// while all of them are unchanged and a further check agrees.
namespace glyphcache {

struct Measured {
    int32_t width = 0;
    int32_t height = 0;
};
struct Rendered {
    bool drawn = false;
    GlyphBitmap bitmap;
};
struct Face {
    std::string file;  // the font file the face was opened from
    std::map<std::string, Measured> measured;
    std::map<std::string, Rendered> rendered;
};
using FaceKey = std::tuple<std::string, int32_t, int32_t>;  // name, height, width as opened
using Faces = std::map<FaceKey, Face>;

// The cache file beside the font files' ($XDG_CACHE_HOME, else ~/.cache); empty when
// neither is known.
std::string DefaultFile();

// A cache file larger than this is not read.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 28;

// The faces kept in `cacheFile` when it is whole and every stamp in it holds; false
// (and `faces` empty) otherwise.
bool Load(const std::string& cacheFile, Faces& faces);

// Writes `faces` with the present state of `decidingPaths`, replacing the file whole.
bool Save(const std::string& cacheFile, const Faces& faces, const std::vector<std::string>& decidingPaths);

}  // namespace glyphcache

// A rasteriser that answers from the glyph cache file what an earlier start measured and
// drew before its first frame was shown, and asks `real` for the rest; a face the file
// does not hold is opened at once, one it holds only when a line it does not hold is
// asked for. The lines learned before the first frame are written when this ends, with
// the stamps of the faces' font files and of `decidingPaths()`.
class cCachedRasterizer : public IGlyphRasterizer {
public:
    // At most this many lines are kept, however many a first frame asks for.
    static constexpr size_t kMaxLines = 2048;

    cCachedRasterizer(IGlyphRasterizer& real, std::string cacheFile,
                      std::function<std::vector<std::string>()> decidingPaths, std::function<bool()> keyHolds);
    ~cCachedRasterizer() override;
    cCachedRasterizer(const cCachedRasterizer&) = delete;
    cCachedRasterizer& operator=(const cCachedRasterizer&) = delete;

    std::unique_ptr<IFontFace> OpenFace(const std::string& sjisFaceName, int32_t height, int32_t width) override;
    // Reads the file on a thread of its own; the real rasteriser gets ready then when the
    // file holds no face, else only later (or when a line it does not hold is asked for).
    void Prepare() override;
    // The first frame has been shown: the real rasteriser gets ready, and what is asked
    // from now on is no longer kept.
    void PrepareLater() override;

    // Writes what was learned since the file was read; true when there was nothing new.
    bool Save();

    struct Store;

private:
    void WaitForReading();

    IGlyphRasterizer& m_Real;
    std::shared_ptr<Store> m_pStore;
    std::once_flag m_ReadingStarted;
    std::once_flag m_ReadingJoined;
    std::thread m_Reading;
};
