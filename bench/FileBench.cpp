// Loading and saving a 512 x 512 stage with a block in every cell (editor and game
// forms), against reading the same bytes with fread and writing them with fwrite,
// fsync and rename.
#include "BenchSupport.h"

#include "data/Stage.h"
#include "data/StageGrid.h"
#include "framework/DataRecord.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int32_t kSide = 512;

std::vector<char> ReadAll(const char* name)
{
    std::vector<char> bytes;
    FILE* fp = std::fopen(name, "rb");
    if (!fp)
        return bytes;
    std::fseek(fp, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(fp)));
    std::fseek(fp, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), fp) != bytes.size())
        bytes.clear();
    std::fclose(fp);
    return bytes;
}

void WriteAllSynced(const char* name, const std::vector<char>& bytes)
{
    FILE* fp = std::fopen("copy.tmp", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fflush(fp);
    fsync(fileno(fp));
    std::fclose(fp);
    std::rename("copy.tmp", name);
}

}  // namespace

int main()
{
    bench::ScratchDir dir("bench-files");
    if (chdir(dir.Path().c_str()) != 0)
        return 1;
    SetDataVersion(kCurrentDataVersion, 0);
    cStage stage;
    stage.SetSize(kSide, kSide, 0, 0);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            cEdBlock& block = stage.m_Blocks[static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift))];
            block.m_wGraphic = static_cast<uint16_t>(1 + (x + y) % 40);
            block.m_strName = "block";
        }
    const char* name = "big.vekm_680";
    double save = bench::MedianMs(3, [&] {
        if (stage.Save(name) != 1)
            std::fprintf(stderr, "save failed: %s\n", LastDataFileError().c_str());
    });
    std::vector<char> bytes = ReadAll(name);
    double fread = bench::MedianMs(5, [&] { bytes = ReadAll(name); });
    double fwriteSynced = bench::MedianMs(3, [&] { WriteAllSynced("copy.dat", bytes); });
    double loadEditor = bench::MedianMs(3, [&] {
        cStage loaded(StageForm::Editor);
        if (loaded.Load(name) != 1)
            std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
    });
    double loadGame = bench::MedianMs(3, [&] {
        cStage loaded(StageForm::Game);
        if (loaded.Load(name) != 1)
            std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
    });
    char work[128];
    std::snprintf(work, sizeof work, "load a 512x512 stage, a block in every cell (%.1f MB), editor form",
                  static_cast<double>(bytes.size()) / 1e6);
    bench::Row(work, loadEditor, "fread", fread, "<= 3x");
    bench::Row("the same stage, game form", loadGame, "fread", fread, "<= 3x");
    bench::Row("save that stage", save, "fwrite+fsync+rename", fwriteSynced, "<= 2x");
    return 0;
}
