#include "framework/MenuCursor.h"

#include <cstdlib>

void cMenuCursor::Reset()
{
    m_levels.assign(1, Level{});
}

void cMenuCursor::Push(int mode)
{
    Level level{};
    if (mode == 1 && !m_levels.empty())
        level = Current();
    m_levels.push_back(level);
}

void cMenuCursor::Pop(int mode)
{
    if (m_levels.size() < 2)
        return;
    Level removed = Current();
    m_levels.pop_back();
    if (mode == 0)
        Current() = Level{};
    else if (mode == 2)
        Current() = removed;
}

void cAnimeCounter::SetTable(const Table& table)
{
    m_table = table;
    m_nAnime = 0;
    m_nStep = 0;
    m_nCount = 0;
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
    if (++m_nCount >= CurrentStep().wait) {
        m_nCount = 0;
        ++m_nStep;
        const AnimeStep step = CurrentStep();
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
