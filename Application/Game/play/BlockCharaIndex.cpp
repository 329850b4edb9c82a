/*
 * Keeps pointers to one list's block characters between Open and Close. A null list pointer marks
 * the index as closed. While it is open, additions and removals must be reported to it, or its
 * order no longer matches the list.
 */
#include "play/BlockCharaIndex.h"

#include <algorithm>

namespace {
bool g_bIndexEnabled = true;
}

void cBlockCharaIndex::SetEnabled(bool enabled)
{
    g_bIndexEnabled = enabled;
}

void cBlockCharaIndex::Open(std::list<cNpcObj>& list)
{
    // Cleared before the enabled test, so a disabled Open keeps no pointers from an earlier list.
    m_Charas.clear();
    m_pList = nullptr;
    if (!g_bIndexEnabled)
        return;
    for (cNpcObj& chara : list)
        if (chara.IsBlockChara())
            m_Charas.push_back(&chara);
    m_pList = &list;
}

void cBlockCharaIndex::Close()
{
    m_pList = nullptr;
    m_Charas.clear();
}

void cBlockCharaIndex::Added(const std::list<cNpcObj>& list, cNpcObj& chara)
{
    if (m_pList == &list && chara.IsBlockChara())
        m_Charas.push_back(&chara);
}

void cBlockCharaIndex::Removed(const cNpcObj& chara)
{
    if (m_pList != nullptr && chara.IsBlockChara())
        std::erase(m_Charas, &chara);
}

bool cBlockCharaIndex::MatchesList() const
{
    if (m_pList == nullptr)
        return true;
    auto indexed = m_Charas.begin();
    for (cNpcObj& chara : *m_pList) {
        if (!chara.IsBlockChara())
            continue;
        if (indexed == m_Charas.end() || *indexed != &chara)
            return false;
        ++indexed;
    }
    // Entries left over here have no block character in the list.
    return indexed == m_Charas.end();
}
