#pragma once
// The large stages the file and editor benchmarks read: 512 x 512 cells, saved by the
// stage writer.
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "framework/DataRecord.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/prctl.h>

namespace bench {

constexpr int32_t kStageSide = 512;

// A 512x512 stage saved as `name`, `fill(stage, index, i)` filling the cell at `index`,
// the i-th in reading order; false, said, when it could not be saved.
template <class Fill>
bool WriteStage(const char* name, Fill&& fill)
{
    cStage stage;
    stage.SetSize(kStageSide, kStageSide, 0, 0);
    for (int32_t y = 0; y < kStageSide; ++y)
        for (int32_t x = 0; x < kStageSide; ++x)
            fill(stage, static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift)), y * kStageSide + x);
    if (stage.Save(name) == 1)
        return true;
    std::fprintf(stderr, "save failed: %s\n", LastDataFileError().c_str());
    return false;
}

// A block in every cell, each unlike every other (its name and numbers).
inline bool WriteDistinctStage(const char* name)
{
    return WriteStage(name, [](cStage& stage, size_t index, int32_t i) {
        cEdBlock& block = stage.BlockCells().Edit(index);
        block.m_wGraphic = static_cast<int16_t>(1 + i % 4000);
        block.m_nActionX = i;
        block.m_strName = "block " + std::to_string(i);
    });
}

// A block, a character and an item in every cell, of 40 kinds in diagonal stripes.
inline bool WriteThreeLayerStage(const char* name)
{
    return WriteStage(name, [](cStage& stage, size_t index, int32_t i) {
        const auto graphic = static_cast<int16_t>(1 + (i / kStageSide + i % kStageSide) % 40);
        cEdBlock& block = stage.BlockCells().Edit(index);
        block.m_wGraphic = graphic;
        block.m_strName = "block";
        cEdChara& chara = stage.CharaCells().Edit(index);
        chara.m_wGraphic = graphic;
        chara.m_strName = "chara";
        cEdItem& item = stage.ItemCells().Edit(index);
        item.m_wGraphic = graphic;
        item.m_strName = "item";
    });
}

// The bytes the program holds for its data: the resident private memory (Private_Clean
// and Private_Dirty of /proc/self/smaps) of its heap and of every anonymous mapping it may
// write, once malloc has given back the free pages it can. Address space reserved but never
// touched (a thread's stack beyond its used pages, a block reserved ahead) is not counted.
inline double HeapBytes()
{
    malloc_trim(0);
    double bytes = 0;
    std::FILE* smaps = std::fopen("/proc/self/smaps", "r");
    char line[512];
    bool counted = false;
    while (smaps && std::fgets(line, sizeof line, smaps)) {
        unsigned long from = 0, to = 0, inode = 0, kb = 0;
        char mode[8] = {};
        int nameAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %lu %n", &from, &to, mode, &inode, &nameAt) >= 4) {
            const char* name = nameAt > 0 ? line + nameAt : "";
            const bool anonymous = inode == 0 && (*name == '\n' || *name == 0 || std::strncmp(name, "[heap]", 6) == 0);
            counted = anonymous && mode[1] == 'w';
        } else if (counted && (std::sscanf(line, "Private_Clean: %lu kB", &kb) == 1 ||
                               std::sscanf(line, "Private_Dirty: %lu kB", &kb) == 1)) {
            bytes += static_cast<double>(kb) * 1024.0;
        }
    }
    if (smaps)
        std::fclose(smaps);
    return bytes;
}

// Whether the huge-page advice is backed with huge pages (the system's setting and this
// process's), for the rows that depend on it.
inline const char* HugePagesState()
{
    std::FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    char line[128] = {};
    const bool read = file && std::fgets(line, sizeof line, file);
    if (file)
        std::fclose(file);
    const bool on = read && !std::strstr(line, "[never]") && prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0;
    return on ? "huge pages on" : "huge pages off";
}

// Reads the file into `buffer`, which keeps its memory from run to run.
inline void ReadInto(const char* name, std::vector<char>& buffer)
{
    FILE* fp = std::fopen(name, "rb");
    if (!fp)
        return;
    std::fseek(fp, 0, SEEK_END);
    buffer.resize(static_cast<size_t>(std::ftell(fp)));
    std::fseek(fp, 0, SEEK_SET);
    if (std::fread(buffer.data(), 1, buffer.size(), fp) != buffer.size())
        std::fprintf(stderr, "%s: short read\n", name);
    std::fclose(fp);
}

}  // namespace bench
