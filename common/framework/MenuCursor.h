#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>

// A stack of cursor positions: a nested menu opens with its own level and, on
// return, the level below comes back.
class cMenuCursor {
public:
    struct Level {
        int32_t v[4] = {0, 0, 0, 0}; // column, row, x, y as the menus use them
    };

    cMenuCursor() { Reset(); }
    void Reset();
    void Push(int mode);
    void Pop(int mode);

    // Direction bits of the menu keys.
    enum : uint16_t { KeyLeft = 1, KeyRight = 2, KeyUp = 4, KeyDown = 8 };
    // Moves over a grid of columns x rows with wrap-around; sets the draw position.
    void MoveGrid(uint16_t keys, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t columns, int32_t rows);
    // Moves in a scrolling list (the row when vertical, else the column) without wrap;
    // first is the first visible entry, kept in view; paging moves by visible - 1.
    void MoveList(uint16_t keys, int vertical, int32_t& first, int32_t base, int32_t step, int32_t fixed,
                  int32_t visible, int32_t count, int paging);

    Level& Current() { return m_levels.CheckedAt(static_cast<int32_t>(m_levels.size()) - 1); }
    // The level below the top, or null with one level.
    Level* Previous()
    {
        return m_levels.size() < 2 ? nullptr : &m_levels.CheckedAt(static_cast<int32_t>(m_levels.size()) - 2);
    }
    size_t Depth() const { return m_levels.size(); }

private:
    CheckedVector<Level> m_levels;
};

struct AnimeStep {
    int32_t frame = 0; // a frame value, or -1 hold, -2 loop, -3 switch (animation in `wait`)
    int32_t wait = 0;
    int32_t lock = 0;
};

// Plays a frame animation from a table of step lists, one call per frame.
class cAnimeCounter {
public:
    using Table = CheckedVector<CheckedVector<AnimeStep>>;

    void SetTable(const Table& table);
    // Builds the table from a null-terminated list of step arrays; each array ends at
    // its first negative frame, which is kept as its last step.
    void BuildTable(const AnimeStep* const* arrays);
    int SetAnime(int32_t anime, int force);
    // As SetAnime, but the running animation is left running (1).
    int ChangeAnime(int32_t anime, int force);
    int32_t Advance();
    int32_t GetFrame();
    int32_t Anime() const { return m_nAnime; }
    int32_t Step() const { return m_nStep; }

private:
    AnimeStep& CurrentStep() { return m_table.CheckedAt(m_nAnime).CheckedAt(m_nStep); }

    Table m_table;
    int32_t m_nAnime = 0;
    int32_t m_nStep = 0;
    int32_t m_nCount = 0;
};

// Moves (x, y) toward the target cell in at most ten steps of 0.1 x speed along a
// straight line; true when the point has arrived.
bool StepToward(double& x, double& y, int32_t targetX, int32_t targetY, double speed);
