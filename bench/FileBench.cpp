// Loading and saving a 512 x 512 stage with a block in every cell (editor and game
// forms), against reading the same bytes with fread and writing them with fwrite,
// fsync and rename; the editor's memory of that stage against the file's bytes; undo
// steps on it against a frame of 16 ms.
#include "BenchSupport.h"

#include "data/Database.h"
#include "data/EditState.h"
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "framework/DataRecord.h"

#include <algorithm>
#include <cstdio>
#include <malloc.h>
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

// The bytes malloc holds, in its heap and in mappings of their own.
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

constexpr size_t kEntries = 2000;

// Every list of `database` grown to kEntries by repeating the entries it holds.
void RepeatEntries(cDatabase& database)
{
    auto repeat = [](auto& list) {
        const size_t held = list.size();
        for (size_t i = held; held > 0 && i < kEntries; ++i)
            list.push_back(list[i % held]);
    };
    repeat(database.m_AnimeSets);
    repeat(database.m_Animes);
    repeat(database.m_BmpCharaExcs);
    repeat(database.m_SwordTypes);
    repeat(database.m_Effects);
    repeat(database.m_CharaEffects);
    repeat(database.m_ScrEffects);
    repeat(database.m_Pictures);
    repeat(database.m_Sounds);
    repeat(database.m_Bgms);
}

// The ten database files of the project template with every list grown to 2,000
// entries: the time of LoadDatabases against reading the ten files with fread.
void DatabaseRow()
{
    std::filesystem::create_directories("data");
    std::filesystem::copy(PELLICOR_DEFAULT_DIR "/database", "data/database");
    cDatabase database;
    if (database.LoadDatabases() != 1) {
        std::fprintf(stderr, "template database load failed: %s\n", database.LastError().c_str());
        return;
    }
    RepeatEntries(database);
    if (database.SaveDatabases() != 1) {
        std::fprintf(stderr, "database save failed: %s\n", database.LastError().c_str());
        return;
    }
    size_t total = 0;
    double fread = bench::MedianMs(5, [&] {
        total = 0;
        for (const char* stored : DatabaseFileNames) {
            std::string path = stored;
            std::replace(path.begin(), path.end(), '\\', '/');
            total += ReadAll(path.c_str()).size();
        }
    });
    double load = bench::MedianMs(3, [&] {
        cDatabase loaded;
        if (loaded.LoadDatabases() != 1)
            std::fprintf(stderr, "database load failed: %s\n", loaded.LastError().c_str());
    });
    char work[128];
    std::snprintf(work, sizeof work, "load the ten database files, 2,000 template entries each (%.1f MB)",
                  static_cast<double>(total) / 1e6);
    bench::Row(work, load, "fread", fread, "<= 3x");
    const double before = HeapBytes();
    cDatabase held;
    if (held.LoadDatabases() != 1)
        std::fprintf(stderr, "database load failed: %s\n", held.LastError().c_str());
    bench::BytesRow("the database's memory of those files", HeapBytes() - before, "the files",
                    static_cast<double>(total), "-");
}

}  // namespace

// The editor's memory of the stage in `name`, against the file's bytes.
void EditorMemoryRow(const char* name, size_t fileBytes)
{
    const double before = HeapBytes();
    cStage loaded(StageForm::Editor);
    if (loaded.Load(name) != 1)
        std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
    bench::BytesRow("the editor's memory of that stage", HeapBytes() - before, "the file", static_cast<double>(fileBytes),
                    "<= 3x");
}

// An undo step on `stage` (its time with the edit, the undo's time and the memory the
// history holds afterwards) against a frame.
void UndoRows(cStage& stage)
{
    constexpr double kFrameMs = 16.0;
    cStageEditState state;
    stage.m_nUndoCount = 3;
    state.freeMemory = [] { return uint64_t(1) << 40; };
    state.InitUndo(stage);
    cEdBlock block;
    block.m_wGraphic = 41;
    block.m_strName = "painted";
    const size_t cells = stage.BlockCells().size();
    struct Edit {
        const char* name;
        size_t count;
    };
    // A stroke of 20 cells along a row; every cell of the layer.
    for (const Edit& edit : {Edit{"pen stroke of 20 cells", 20}, Edit{"fill of the whole block layer", cells}}) {
        std::vector<double> stepMs, undoMs;
        double stepBytes = 0, undoBytes = 0;
        for (int run = 0; run < 3; ++run) {
            double start = bench::NowMs();
            state.SaveUndo(kMaskBlocks, stage);
            {
                // As the editor's fill sets its cells.
                CellLayer<cEdBlock>::Batch batch(stage.BlockCells());
                for (size_t i = 0; i < edit.count; ++i)
                    batch.Set(i, block);
            }
            stepMs.push_back(bench::NowMs() - start);
            stepBytes = static_cast<double>(state.HistoryBytes());
            start = bench::NowMs();
            state.Undo(stage);
            undoMs.push_back(bench::NowMs() - start);
            undoBytes = static_cast<double>(state.HistoryBytes());
            state.InitUndo(stage);
        }
        std::sort(stepMs.begin(), stepMs.end());
        std::sort(undoMs.begin(), undoMs.end());
        const double changed = static_cast<double>(edit.count) * sizeof(cEdBlock);
        char work[160];
        std::snprintf(work, sizeof work, "undo step, %s: the edit with its step", edit.name);
        bench::Row(work, stepMs[1], "a frame", kFrameMs, "<= 1x");
        std::snprintf(work, sizeof work, "undo step, %s: its undo", edit.name);
        bench::Row(work, undoMs[1], "a frame", kFrameMs, "<= 1x");
        std::snprintf(work, sizeof work, "undo step, %s: its memory", edit.name);
        bench::BytesRow(work, stepBytes, "the changed cells' records", changed, "in proportion");
        std::snprintf(work, sizeof work, "undo step, %s: the redo step after the undo", edit.name);
        bench::BytesRow(work, undoBytes, "the changed cells' records", changed, "in proportion");
    }
}

// The undo rows on the stage in `name` as the editor holds it: loaded from its file.
void UndoRowsOfFile(const char* name)
{
    cStage loaded(StageForm::Editor);
    if (loaded.Load(name) != 1)
        std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
    UndoRows(loaded);
}

// `bench-files database` runs the database row alone; `bench-files game` and
// `bench-files editor` the stage load of that form alone; `bench-files undo` the undo
// rows alone.
int main(int argc, char** argv)
{
    bench::ScratchDir dir("bench-files");
    if (chdir(dir.Path().c_str()) != 0)
        return 1;
    SetDataVersion(kCurrentDataVersion, 0);
    if (argc > 1 && std::string(argv[1]) == "database") {
        DatabaseRow();
        return 0;
    }
    cStage stage;
    stage.SetSize(kSide, kSide, 0, 0);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            cEdBlock& block = stage.BlockCells().Edit(static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift)));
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
    auto loadMs = [&](StageForm form) {
        return bench::MedianMs(3, [&] {
            cStage loaded(form);
            if (loaded.Load(name) != 1)
                std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
        });
    };
    for (const auto& [mode, form] : {std::pair{"game", StageForm::Game}, std::pair{"editor", StageForm::Editor}})
        if (argc > 1 && std::string(argv[1]) == mode) {
            bench::Row(std::string("512x512 stage, ") + mode + " form", loadMs(form), "fread", fread, "<= 3x");
            return 0;
        }
    if (argc > 1 && std::string(argv[1]) == "undo") {
        UndoRowsOfFile(name);
        return 0;
    }
    double fwriteSynced = bench::MedianMs(3, [&] { WriteAllSynced("copy.dat", bytes); });
    double loadEditor = loadMs(StageForm::Editor);
    double loadGame = loadMs(StageForm::Game);
    char work[128];
    std::snprintf(work, sizeof work, "load a 512x512 stage, a block in every cell (%.1f MB), editor form",
                  static_cast<double>(bytes.size()) / 1e6);
    bench::Row(work, loadEditor, "fread", fread, "<= 3x");
    bench::Row("the same stage, game form", loadGame, "fread", fread, "<= 3x");
    bench::Row("save that stage", save, "fwrite+fsync+rename", fwriteSynced, "<= 2x");
    EditorMemoryRow(name, bytes.size());
    UndoRowsOfFile(name);
    DatabaseRow();
    return 0;
}
