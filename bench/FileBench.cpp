// Loading and saving a 512 x 512 stage with a block in every cell (editor and game
// forms), against reading the same bytes with fread and writing them with fwrite,
// fsync and rename; the editor's memory of that stage against the file's bytes; undo
// steps on it against a frame of 16 ms. Then stages whose cells all differ and with all
// three layers full, against a warm fread taken between the loads, with huge pages and
// without, and databases of 100 to 20,000 distinct entries a list with how
// their load grows, against a warm fread into a buffer kept from run to run; the template database as a start loads it, against
// reading its files, each in a new process.
#include "BenchStages.h"
#include "BenchSupport.h"

#include "data/Database.h"
#include "data/EditState.h"
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "framework/DataRecord.h"
#include "framework/MemoryHint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int32_t kSide = bench::kStageSide;

// The file read into a fresh buffer.
std::vector<char> ReadAll(const char* name)
{
    std::vector<char> bytes;
    bench::ReadInto(name, bytes);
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

constexpr size_t kEntries = 2000;
// The sizes of the distinct-entry databases, and the one the goal is set at.
constexpr size_t kDistinctEntries[] = {100, 500, 2000, 8000, 20000};
constexpr size_t kDistinctGoalEntries = 2000;

// Makes entry `i` unlike every other: its name, and the length and numbers of its frames
// or positions.
template <class Entry>
void MakeDistinct(Entry& entry, size_t i)
{
    entry.m_strName += std::to_string(i);
    const auto number = static_cast<int32_t>(i);
    if constexpr (requires { entry.m_Frames; }) {
        entry.m_Frames.resize(1 + i % 7);
        for (auto& frame : entry.m_Frames)
            frame.m_nTime = number;
    }
    if constexpr (requires { entry.m_Positions; }) {
        entry.m_Positions.resize(1 + i % 5);
        for (auto& position : entry.m_Positions)
            position.m_nSrcX = number;
    }
    if constexpr (requires { entry.m_Animes; })
        for (auto& anime : entry.m_Animes)
            MakeDistinct(anime, i);
}

// Every list of `database` grown to `entries` by repeating the entries it holds; with
// `distinct`, each added entry made unlike the others.
void RepeatEntries(cDatabase& database, bool distinct, size_t entries)
{
    auto repeat = [distinct, entries](auto& list) {
        const size_t held = list.size();
        for (size_t i = held; held > 0 && i < entries; ++i) {
            list.push_back(list[i % held]);
            if (distinct)
                MakeDistinct(list.back(), i);
        }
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

// The ten database files of the project template with every list grown to `entries`
// entries and saved.
bool WriteGrownDatabase(bool distinct, size_t entries = kEntries)
{
    std::filesystem::remove_all("data/database");
    std::filesystem::create_directories("data");
    std::filesystem::copy(PELLICOR_DEFAULT_DIR "/database", "data/database");
    cDatabase database;
    if (database.LoadDatabases() != 1) {
        std::fprintf(stderr, "template database load failed: %s\n", database.LastError().c_str());
        return false;
    }
    RepeatEntries(database, distinct, entries);
    if (database.SaveDatabases() != 1) {
        std::fprintf(stderr, "database save failed: %s\n", database.LastError().c_str());
        return false;
    }
    return true;
}

// Reads the ten database files, each into a fresh buffer or (`buffers` given) into its
// buffer kept from run to run; their bytes in all.
size_t ReadDatabaseFiles(std::vector<std::vector<char>>* buffers)
{
    size_t total = 0;
    for (size_t i = 0; i < std::size(DatabaseFileNames); ++i) {
        std::string path = DatabaseFileNames[i];
        std::replace(path.begin(), path.end(), '\\', '/');
        if (buffers) {
            buffers->resize(std::size(DatabaseFileNames));
            bench::ReadInto(path.c_str(), (*buffers)[i]);
            total += (*buffers)[i].size();
        } else {
            total += ReadAll(path.c_str()).size();
        }
    }
    return total;
}

// The median time of `runs` loads (after one more); freeing the lists is not timed, as a
// program frees them only as it ends.
double DatabaseLoadMs(int runs)
{
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        auto loaded = std::make_unique<cDatabase>();
        const double start = bench::NowMs();
        if (loaded->LoadDatabases() != 1)
            std::fprintf(stderr, "database load failed: %s\n", loaded->LastError().c_str());
        if (run > 0)
            times.push_back(bench::NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What a start does first with the database, in this process (just started): load the
// ten files, or read them into buffers held together as the lists are. Its time in ms.
double DatabaseStartStepMs(bool load)
{
    cDatabase database;
    std::vector<std::vector<char>> buffers;
    const double start = bench::NowMs();
    if (!load)
        ReadDatabaseFiles(&buffers);
    else if (database.LoadDatabases() != 1)
        std::fprintf(stderr, "database load failed: %s\n", database.LastError().c_str());
    return bench::NowMs() - start;
}

// DatabaseStartStepMs in a new process of this program, in this folder; negative when it
// failed.
double DatabaseStartStepInNewProcessMs(bool load)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "bench-files", load ? "start-load-database" : "start-read-database", nullptr);
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    size_t got = 0;
    for (ssize_t n; pid > 0 && got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
    close(out[0]);
    if (pid < 0 || !bench::EndedWell(pid))
        return -1;
    return std::atof(text);
}

// 20000 as "20,000".
std::string Thousands(size_t number)
{
    std::string text = std::to_string(number);
    for (size_t at = text.size(); at > 3; at -= 3)
        text.insert(at - 3, ",");
    return text;
}

// The same files with each added entry unlike the others, at 100 to 20,000 entries a
// list, against a warm fread into buffers kept from run to run; then how the load grows
// with the entries: the exponent of the steepest step between two sizes, beside the
// anchor's over the same step, and the exponent fitted over the sizes from 2,000 on.
void DistinctDatabaseRows()
{
    struct Size {
        size_t entries;
        double loadMs;
        double freadMs;
    };
    std::vector<Size> sizes;
    for (const size_t entries : kDistinctEntries) {
        if (!WriteGrownDatabase(true, entries))
            return;
        // Small sizes take more runs, so that every median is over a similar time.
        const int runs = static_cast<int>(std::clamp<size_t>(40000 / entries, 5, 101) | 1);
        std::vector<std::vector<char>> buffers;
        size_t total = 0;
        const double fread = bench::MedianMs(runs, [&] { total = ReadDatabaseFiles(&buffers); });
        const double load = DatabaseLoadMs(runs);
        sizes.push_back({entries, load, fread});
        char work[128];
        std::snprintf(work, sizeof work, "load the ten database files, %s distinct entries each (%.2f MB)",
                      Thousands(entries).c_str(), static_cast<double>(total) / 1e6);
        bench::Row(work, load, "warm fread, reused buffers", fread, entries == kDistinctGoalEntries ? "<= 3x" : "-");
    }
    auto exponent = [](double from, double to, size_t fromEntries, size_t toEntries) {
        return std::log(to / from) / std::log(static_cast<double>(toEntries) / static_cast<double>(fromEntries));
    };
    size_t steepest = 1;
    for (size_t i = 1; i < sizes.size(); ++i)
        if (exponent(sizes[i - 1].loadMs, sizes[i].loadMs, sizes[i - 1].entries, sizes[i].entries) >
            exponent(sizes[steepest - 1].loadMs, sizes[steepest].loadMs, sizes[steepest - 1].entries,
                     sizes[steepest].entries))
            steepest = i;
    const Size& from = sizes[steepest - 1];
    const Size& to = sizes[steepest];
    const double load = exponent(from.loadMs, to.loadMs, from.entries, to.entries);
    const double fread = exponent(from.freadMs, to.freadMs, from.entries, to.entries);
    const double whole = exponent(sizes.front().loadMs, sizes.back().loadMs, sizes.front().entries,
                                  sizes.back().entries);
    std::printf("| database load's growth with its entries, steepest step %s to %s (%s to %s overall: %.2f) "
                "| exponent %.2f | warm fread's exponent %.2f | %.2fx | <= 1.1 |\n",
                Thousands(from.entries).c_str(), Thousands(to.entries).c_str(), Thousands(sizes.front().entries).c_str(),
                Thousands(sizes.back().entries).c_str(), whole, load, fread, fread > 0 ? load / fread : 0);
    // One noisy size decides the steepest step: the slope fitted over the sizes from the
    // goal's on, by least squares in logarithms, is steadier.
    auto fitted = [&](double Size::*ms) {
        double n = 0, x = 0, y = 0, xx = 0, xy = 0;
        for (const Size& size : sizes) {
            if (size.entries < kDistinctGoalEntries)
                continue;
            const double lx = std::log(static_cast<double>(size.entries)), ly = std::log(size.*ms);
            n += 1, x += lx, y += ly, xx += lx * lx, xy += lx * ly;
        }
        return n > 1 ? (n * xy - x * y) / (n * xx - x * x) : 0.0;
    };
    const double fittedLoad = fitted(&Size::loadMs), fittedFread = fitted(&Size::freadMs);
    std::printf("| database load's growth with its entries, fitted from %s to %s | exponent %.2f | warm fread's "
                "exponent %.2f | %.2fx | <= 1.1 |\n",
                Thousands(kDistinctGoalEntries).c_str(), Thousands(sizes.back().entries).c_str(), fittedLoad,
                fittedFread, fittedFread > 0 ? fittedLoad / fittedFread : 0);
    std::fflush(stdout);
}

// The ten database files of the project template with every list grown to 2,000
// entries, loaded as a start loads them, first in a new process, against reading the
// ten files into new buffers, first in a new process too (medians of runs that take
// turns).
void DatabaseRow()
{
    if (!WriteGrownDatabase(false))
        return;
    std::vector<double> loads, reads;
    for (int run = 0; run < 5; ++run) {
        loads.push_back(DatabaseStartStepInNewProcessMs(true));
        reads.push_back(DatabaseStartStepInNewProcessMs(false));
    }
    std::sort(loads.begin(), loads.end());
    std::sort(reads.begin(), reads.end());
    if (loads[0] < 0 || reads[0] < 0) {
        std::fprintf(stderr, "bench-files: a database run in a new process failed\n");
        return;
    }
    const double files = static_cast<double>(ReadDatabaseFiles(nullptr));
    char work[160];
    std::snprintf(work, sizeof work,
                  "load the ten database files, 2,000 template entries each (%.1f MB), new process", files / 1e6);
    bench::Row(work, loads[2], "fread into new buffers, new process", reads[2], "<= 3x");
    const double before = bench::HeapBytes();
    cDatabase held;
    if (held.LoadDatabases() != 1)
        std::fprintf(stderr, "database load failed: %s\n", held.LastError().c_str());
    bench::BytesRow("the database's resident private memory of those files", bench::HeapBytes() - before, "the files", files, "-");
}

// The loads of `name` in `form` against a warm fread of its file into a buffer kept from
// run to run, taken in turns (fread, load, fread, ...) so that each fread finds the caches
// as a load left them.
std::optional<bench::PairedTimes> LoadAgainstFread(const char* name, StageForm form, std::vector<char>& buffer)
{
    return bench::TimeInPairs(
        5,
        [&] {
            const double start = bench::NowMs();
            cStage loaded(form);
            if (loaded.Load(name) != 1) {
                std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
                return -1.0;
            }
            return bench::NowMs() - start;
        },
        [&] {
            const double start = bench::NowMs();
            bench::ReadInto(name, buffer);
            return bench::NowMs() - start;
        });
}

// LoadAgainstFread in a new process with huge pages off (the process's own setting, as a
// system set to never has them), which starts with none of the blocks this one kept.
std::optional<bench::PairedTimes> LoadAgainstFreadWithoutHugePages(const char* name, StageForm form)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        // The blocks this process kept are in huge pages, and shared with it.
        ReleaseKeptHugePages();
        std::vector<char> buffer;
        const auto times = prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0 ? LoadAgainstFread(name, form, buffer)
                                                                       : std::nullopt;
        const bool sent = times && write(out[1], &*times, sizeof *times) == sizeof *times;
        _exit(sent ? 0 : 1);
    }
    close(out[1]);
    bench::PairedTimes times;
    const bool got = pid > 0 && read(out[0], &times, sizeof times) == sizeof times;
    close(out[0]);
    if (pid < 0 || !bench::EndedWell(pid) || !got)
        return std::nullopt;
    return times;
}

// The loads of the stage in `name` in both forms against a warm fread of its file taken
// between the loads, with huge pages as the system gives them and, beside that, with none.
void StageLoadRows(const char* name, const char* what, const char* gameGoal, const char* editorGoal)
{
    std::vector<char> buffer;
    bench::ReadInto(name, buffer);
    const double fileBytes = static_cast<double>(buffer.size());
    for (const auto& [form, formName, goal] : {std::tuple{StageForm::Game, "game", gameGoal},
                                               std::tuple{StageForm::Editor, "editor", editorGoal}}) {
        const auto on = LoadAgainstFread(name, form, buffer);
        const auto off = LoadAgainstFreadWithoutHugePages(name, form);
        if (!on || !off) {
            std::fprintf(stderr, "bench-files: a load of %s failed\n", name);
            return;
        }
        char work[200];
        std::snprintf(work, sizeof work, "load a 512x512 stage, %s (%.1f MB), %s form, %s", what, fileBytes / 1e6,
                      formName, bench::HugePagesState());
        bench::PairedRow(work, *on, "warm fread between loads, reused buffer", goal);
        std::snprintf(work, sizeof work, "the same load with huge pages off in the process");
        bench::PairedRow(work, *off, "warm fread between loads, reused buffer", goal);
    }
}

// A block in every cell, each unlike every other.
void DistinctStageRows()
{
    const char* name = "distinct.vekm_680";
    if (bench::WriteDistinctStage(name))
        StageLoadRows(name, "every cell a block unlike the others", "<= 5x", "<= 10x");
}

// A block, a character and an item in every cell.
void ThreeLayerStageRows()
{
    const char* name = "layers.vekm_680";
    if (bench::WriteThreeLayerStage(name))
        StageLoadRows(name, "a block, a character and an item in every cell", "<= 5x", "<= 5x");
}

// What an editor-form load of `name` adds to the resident private memory, and of that the
// blocks it kept for the next load. It starts with none kept: blocks kept from the loads
// before would hold the stage without a new page.
struct LoadMemory {
    double bytes = 0;
    double kept = 0;
};
LoadMemory EditorLoadMemory(const char* name)
{
    ReleaseKeptHugePages();
    const double before = bench::HeapBytes();
    cStage loaded(StageForm::Editor);
    if (loaded.Load(name) != 1)
        std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
    return {bench::HeapBytes() - before, static_cast<double>(KeptHugePageBytes())};
}

// Cells that repeat an earlier one share its record also after more distinct cells than
// the reader keeps in its table: a block layer whose first 66,048 cells all differ and
// whose other 196,096 cells are one floor, held in the editor against its distinct cells
// alone. The floor's cells cost their own places in the layer (about 11 bytes a cell), not
// a record each (over 100 bytes).
void RepeatsAfterDistinctCellsRow()
{
    constexpr int32_t kDistinct = 66048;
    auto write = [](const char* name, bool floor) {
        return bench::WriteStage(name, [floor](cStage& stage, size_t index, int32_t i) {
            if (i >= kDistinct && !floor)
                return;
            cEdBlock& block = stage.BlockCells().Edit(index);
            block.m_wGraphic = 4;
            if (i < kDistinct)
                block.m_nActionX = i;
            else
                block.m_strName = "floor";
        });
    };
    if (!write("floor.vekm_680", true) || !write("alone.vekm_680", false))
        return;
    // The stage's own memory: the kept blocks are the files' sizes', not the sharing's.
    const LoadMemory alone = EditorLoadMemory("alone.vekm_680");
    const LoadMemory floor = EditorLoadMemory("floor.vekm_680");
    bench::BytesRow("the editor's resident private memory of a 512x512 stage, 66,048 blocks unlike each other, then one floor "
                    "in the other 196,096 cells, less the blocks kept for the next load",
                    floor.bytes - floor.kept, "the 66,048 blocks alone, the same way", alone.bytes - alone.kept, "<= 1.5x");
    std::printf("  the blocks kept for the next load: %.3f MB with the floor, %.3f MB without\n", floor.kept / 1e6,
                alone.kept / 1e6);
}

}  // namespace

// The editor's memory of the stage in `name`, against the file's bytes.
void EditorMemoryRow(const char* name, size_t fileBytes)
{
    const LoadMemory held = EditorLoadMemory(name);
    bench::BytesRow("the editor's resident private memory of that stage", held.bytes, "the file",
                    static_cast<double>(fileBytes), "<= 3x");
    std::printf("  of which blocks kept for the next load: %.3f MB\n", held.kept / 1e6);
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
// rows alone; `bench-files save` the save rows alone; `distinct`, `layers`, `repeats` and
// `distinct-database` the rows of that stage or database alone.
int main(int argc, char** argv)
{
    SetDataVersion(kCurrentDataVersion, 0);
    // A run of DatabaseStartStepInNewProcessMs, in the folder it was started in.
    for (const bool load : {true, false})
        if (argc > 1 && std::string(argv[1]) == (load ? "start-load-database" : "start-read-database")) {
            std::printf("%.6f\n", DatabaseStartStepMs(load));
            return 0;
        }
    bench::ScratchDir dir("bench-files");
    if (chdir(dir.Path().c_str()) != 0)
        return 1;
    const std::pair<const char*, void (*)()> alone[] = {{"database", DatabaseRow},
                                                         {"distinct", DistinctStageRows},
                                                         {"layers", ThreeLayerStageRows},
                                                         {"repeats", RepeatsAfterDistinctCellsRow},
                                                         {"distinct-database", DistinctDatabaseRows}};
    for (const auto& [mode, rows] : alone)
        if (argc > 1 && std::string(argv[1]) == mode) {
            rows();
            return 0;
        }
    // The databases first, on the heap of a program just started as the programs load
    // them: after the stage rows, the memory those gave back to malloc would serve the
    // lists without a fault, as no start does.
    DatabaseRow();
    DistinctDatabaseRows();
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
    // The editor's save after opening the stage: its cells share the 40 records read.
    auto saveRows = [&] {
        double saveOpened = 0;
        {
            cStage opened(StageForm::Editor);
            if (opened.Load(name) != 1)
                std::fprintf(stderr, "load failed: %s\n", LastDataFileError().c_str());
            saveOpened = bench::MedianMs(3, [&] {
                if (opened.Save(name) != 1)
                    std::fprintf(stderr, "save failed: %s\n", LastDataFileError().c_str());
            });
        }
        bench::Row("save that stage as opened (its cells share 40 records)", saveOpened, "fwrite+fsync+rename",
                   fwriteSynced, "<= 1.5x");
        bench::Row("save that stage as built (a record in every cell)", save, "fwrite+fsync+rename", fwriteSynced,
                   "<= 2x");
    };
    if (argc > 1 && std::string(argv[1]) == "save") {
        saveRows();
        return 0;
    }
    double loadEditor = loadMs(StageForm::Editor);
    double loadGame = loadMs(StageForm::Game);
    char work[128];
    std::snprintf(work, sizeof work, "load a 512x512 stage, a block in every cell (%.1f MB), editor form",
                  static_cast<double>(bytes.size()) / 1e6);
    bench::Row(work, loadEditor, "fread", fread, "<= 3x");
    bench::Row("the same stage, game form", loadGame, "fread", fread, "<= 3x");
    saveRows();
    EditorMemoryRow(name, bytes.size());
    UndoRowsOfFile(name);
    DistinctStageRows();
    ThreeLayerStageRows();
    RepeatsAfterDistinctCellsRow();
    return 0;
}
