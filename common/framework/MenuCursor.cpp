/*
 * Keeps cursor positions for nested menus, steps frame animations from a table and moves a point
 * along a straight line. The cursor code works on the top level of a stack, and each move ends by
 * writing the draw position into that same level. The animation code shares three counters, and a
 * table must be set or built before Advance and GetFrame return anything but 0. StepToward keeps
 * no state between calls.
 */
#include "framework/MenuCursor.h"

#include <cstdlib>

void cMenuCursor::Reset()
{
    m_levels.assign(1, Level{});
}

void cMenuCursor::Push(int mode)
{
    Level level{};
    // The level is copied into a local first, because push_back may move the storage that
    // Current() refers to.
    if (mode == 1 && !m_levels.empty())
        level = Current();
    m_levels.push_back(level);
}

void cMenuCursor::Pop(int mode)
{
    // The last level is never removed, so Current() still has a level to return.
    if (m_levels.size() < 2)
        return;
    Level removed = Current();
    m_levels.pop_back();
    // A mode other than 0 and 2 leaves the uncovered level as it was; 2 hands it the position of
    // the level just closed.
    if (mode == 0)
        Current() = Level{};
    else if (mode == 2)
        Current() = removed;
}

void cMenuCursor::MoveGrid(uint16_t keys, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t columns,
                           int32_t rows)
{
    if (columns < 0 || rows < 0)
        return;
    Level& level = Current();
    int32_t& column = level.v[0];
    int32_t& row = level.v[1];
    if (keys & KeyLeft)
        --column;
    else if (keys & KeyRight)
        ++column;
    if (keys & KeyUp)
        --row;
    else if (keys & KeyDown)
        ++row;
    if (row < 0)
        row = rows - 1;
    else if (row >= rows)
        row = 0;
    if (column < 0)
        column = columns - 1;
    else if (column >= columns)
        column = 0;
    level.v[2] = x0 + column * dx;
    level.v[3] = y0 + row * dy;
}

void cMenuCursor::MoveList(uint16_t keys, int vertical, int32_t& first, int32_t base, int32_t step, int32_t fixed,
                           int32_t visible, int32_t count, int paging)
{
    Level& level = Current();
    int32_t& index = vertical ? level.v[1] : level.v[0];
    if (keys & KeyUp) {
        if (index - first <= 0)
            --first;
        --index;
    } else if (keys & KeyDown) {
        // With 5 visible entries, first 0 and index 4, Down makes first 1 and index 5, so the
        // cursor stays in the last visible slot.
        if (index - first >= visible - 1)
            ++first;
        ++index;
    }
    if (paging) {
        if (keys & KeyRight) {
            if (first == count - visible) {
                index = count - 1;
            } else {
                first += visible - 1;
                index += visible - 1;
            }
        } else if (keys & KeyLeft) {
            if (first == 0) {
                index = 0;
            } else {
                first -= visible - 1;
                index -= visible - 1;
            }
        }
    }
    // The upper limit comes first so that an empty list, where count - 1 is -1, still ends at
    // index 0.
    if (index > count - 1)
        index = count - 1;
    if (index < 0)
        index = 0;
    const int32_t lastFirst = count - visible > 0 ? count - visible : 0;
    if (first < 0)
        first = 0;
    else if (first > lastFirst)
        first = lastFirst;
    const int32_t along = base + step * (index - first);
    level.v[2] = vertical ? fixed : along;
    level.v[3] = vertical ? along : fixed;
}

void cAnimeCounter::SetTable(const Table& table)
{
    m_table = table;
    m_nAnime = 0;
    m_nStep = 0;
    m_nCount = 0;
}

void cAnimeCounter::BuildTable(const AnimeStep* const* arrays)
{
    if (!arrays)
        return;
    m_nAnime = 0;
    m_nStep = 0;
    m_nCount = 0;
    int32_t count = 0;
    while (arrays[count])
        ++count;
    m_table.assign(static_cast<size_t>(count), {});
    for (int32_t n = 0; n < count; ++n) {
        const AnimeStep* steps = arrays[n];
        int32_t length = 0;
        while (steps[length].frame >= 0)
            ++length;
        CheckedVector<AnimeStep>& anime = m_table.CheckedAt(n);
        anime.resize(static_cast<size_t>(length) + 1);
        // The closing negative step is copied too, since Advance reads it as a marker; lock keeps
        // its low byte.
        for (int32_t i = 0; i <= length; ++i)
            anime.CheckedAt(i) = {steps[i].frame, steps[i].wait, steps[i].lock & 0xFF};
    }
}

int cAnimeCounter::ChangeAnime(int32_t anime, int force)
{
    if (anime == m_nAnime)
        return 1;
    return SetAnime(anime, force);
}

int cAnimeCounter::SetAnime(int32_t anime, int force)
{
    if (!force && !m_table.empty() && CurrentStep().lock)
        return 0;
    m_nAnime = anime;
    m_nStep = 0;
    m_nCount = 0;
    return 1;
}

int32_t cAnimeCounter::Advance()
{
    if (m_table.empty())
        return 0;
    // With wait 3 the third call leaves the step, and a marker reached there is acted on in the
    // same call.
    if (++m_nCount >= CurrentStep().wait) {
        m_nCount = 0;
        ++m_nStep;
        const AnimeStep step = CurrentStep();
        // The switch is forced, because a lock set on the marker step itself would otherwise
        // refuse it.
        if (step.frame == -3)
            SetAnime(step.wait, 1);
        else if (step.frame == -2)
            m_nStep = 0;
        else if (step.frame == -1)
            --m_nStep;
    }
    return CurrentStep().frame;
}

int32_t cAnimeCounter::GetFrame()
{
    if (m_table.empty())
        return 0;
    return CurrentStep().frame;
}

bool StepToward(double& x, double& y, int32_t targetX, int32_t targetY, double speed)
{
    int32_t dx = targetX - static_cast<int32_t>(x);
    int32_t dy = targetY - static_cast<int32_t>(y);
    double stepX = dx < 0 ? -0.1 * speed : 0.1 * speed;
    double stepY = dy < 0 ? -0.1 * speed : 0.1 * speed;
    dx = std::abs(dx);
    dy = std::abs(dy);
    auto arrived = [&] { return static_cast<int32_t>(x) == targetX && static_cast<int32_t>(y) == targetY; };
    // The longer axis moves on each pass and error decides when the shorter one follows: for dx 4
    // and dy 2 error starts at 2, and y moves on passes 1, 3 and 5.
    if (dx > dy) {
        int32_t error = dx / 2;
        for (int i = 0; i < 10; ++i) {
            error += dy;
            if (error >= dx) {
                y += stepY;
                error -= dx;
            }
            x += stepX;
            if (arrived())
                return true;
        }
    } else {
        int32_t error = dy / 2;
        for (int i = 0; i < 10; ++i) {
            error += dx;
            if (error >= dy) {
                x += stepX;
                error -= dy;
            }
            y += stepY;
            if (arrived())
                return true;
        }
    }
    return false;
}
