#pragma once
#include "play/NpcObj.h"

#include <list>
#include <vector>

// The block characters of the character list in list order. It is live while a logic
// step runs, kept in step with the list where characters are added and removed, so the
// block character passes walk the block characters alone; outside a step, or over
// another list, the passes walk the whole list.
class cBlockCharaIndex {
public:
    void Open(std::list<cNpcObj>& list);
    void Close();
    // `chara` was appended to `list`, or is about to leave the list.
    void Added(const std::list<cNpcObj>& list, cNpcObj& chara);
    void Removed(const cNpcObj& chara);
    // True when the live index holds the block characters of the list in its order.
    bool MatchesList() const;

    // Calls `visit` on each block character of `list` in list order until it returns
    // true; true when one did.
    template <class Visitor>
    bool Visit(std::list<cNpcObj>& list, Visitor&& visit)
    {
        if (&list == m_pList) {
            // By position: a visit may add to the index.
            for (size_t i = 0; i < m_Charas.size(); ++i)
                if (visit(*m_Charas[i]))
                    return true;
            return false;
        }
        for (cNpcObj& chara : list)
            if (chara.IsBlockChara() && visit(chara))
                return true;
        return false;
    }

    // Off: the passes always walk the whole list (to compare against).
    static void SetEnabled(bool enabled);

private:
    std::list<cNpcObj>* m_pList = nullptr;
    std::vector<cNpcObj*> m_Charas;
};
