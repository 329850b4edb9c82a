/*
 * Matches a sequence of key conditions against the first player's key histories, working backwards
 * from the present. A cursor holds a point in time for each key entry. The last condition is
 * tested at the present, then the cursor goes back by the length that condition held and the one
 * before it is tested there. CheckFlowKeys uses this for a flow and, unless the flow repeats while
 * held, lets one unbroken match fire only once.
 */
#include "play/KeyConditions.h"

#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <algorithm>
#include <utility>

cKeyCursor::cKeyCursor(const cInputDev& source) : device(&source)
{
    for (int32_t entry = 0; entry < kKeyEntryCount; ++entry)
        Locate(entry);
}

const CheckedVector<KeyHistoryRun>& cKeyCursor::History(int32_t entry) const
{
    if (entry < kDirKeyHistories)
        return device->m_DirKeyHistory.CheckedAt(entry);
    return device->m_ButtonKeyHistory.CheckedAt(entry - kDirKeyHistories);
}

void cKeyCursor::Locate(int32_t entry)
{
    const CheckedVector<KeyHistoryRun>& runs = History(entry);
    const int32_t last = std::min<int32_t>(static_cast<int32_t>(runs.size()), kKeyHistoryRuns) - 1;
    if (last < 0) {
        pos[entry] = 0;
        d[entry] = -1;
        return;
    }
    int32_t p = 0;
    // With runs of 5 and 8 frames and a point 7 frames back, 5 - 7 = -2, and adding 8 leaves run 1
    // with 6 frames before the point.
    int64_t frames = static_cast<int64_t>(runs[0].count) - back[entry];
    while (frames < 0 && p < last) {
        ++p;
        frames += runs[static_cast<size_t>(p)].count;
    }
    // A point exactly on a border belongs to the older run, at its full length; in the example
    // above, 5 frames back gives run 1 with 8.
    if (frames == 0 && p < last) {
        ++p;
        frames = runs[static_cast<size_t>(p)].count;
    }
    pos[entry] = p;
    d[entry] = frames < -1 ? -1 : static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
}

bool KeyStateMatches(const KeyHistoryRun& run, int32_t length, const cEdKeyCond& condition, int32_t wanted)
{
    if (length < 0)
        return false;
    if (wanted == 1) {
        if (!run.pressed)
            return false;
        // Unlimited drops the time range but still asks for one frame of holding.
        if (condition.m_bUnlimited)
            return length >= 1;
        return condition.m_wHeldMin <= length && length <= condition.m_wHeldMax;
    }
    if (wanted == 2)
        return !run.pressed && length >= 1;
    return false;
}

void cCharaObj::ShiftKeyCursor(cKeyCursor& cursor, int32_t frames)
{
    for (int32_t entry = 0; entry < kKeyEntryCount; ++entry) {
        // Positive frames move towards the present and negative ones into the past; the clamp at 0
        // keeps the cursor from passing the present.
        const int64_t back = static_cast<int64_t>(cursor.back[entry]) - frames;
        cursor.back[entry] = static_cast<int32_t>(std::clamp<int64_t>(back, 0, INT32_MAX));
        cursor.Locate(entry);
    }
}

bool cCharaObj::MatchKeyCondAt(const cEdKeyCond& condition, const cKeyCursor& cursor, int32_t& length)
{
    const bool mirrored = condition.m_cForwardSwap != 0 && m_nDir == 0;
    int32_t matches = 0;
    int32_t misses = 0;
    length = 0;
    const int32_t count = std::min<int32_t>(static_cast<int32_t>(condition.m_keyStates.size()), kKeyEntryCount);
    for (int32_t entry = 0; entry < count; ++entry) {
        const int32_t wanted = condition.m_keyStates[static_cast<size_t>(entry)];
        if (wanted == 0)
            continue;
        int32_t looked = entry;
        if (mirrored) {
            // No entry is in two pairs, so an entry is swapped at most once: a wish for entry 5 is
            // looked up in entry 7.
            static constexpr std::pair<int32_t, int32_t> kSwaps[3] = {{1, 2}, {5, 7}, {6, 8}};
            for (const auto& [a, b] : kSwaps) {
                if (looked == a)
                    looked = b;
                else if (looked == b)
                    looked = a;
            }
        }
        const CheckedVector<KeyHistoryRun>& runs = cursor.History(looked);
        const int32_t d = cursor.d[looked];
        if (runs.empty() || !KeyStateMatches(runs.CheckedAt(cursor.pos[looked]), d, condition, wanted)) {
            ++misses;
            continue;
        }
        ++matches;
        // The length decides how far the cursor goes back next. For matches of 4 and 9 frames it
        // is 4 when all must match and 9 when one is enough.
        if (condition.m_cJudge == 0)
            length = matches == 1 ? d : std::min(length, d);
        else if (condition.m_cJudge == 1)
            length = std::max(length, d);
        else
            length = d;
    }
    return KeyJudgementHolds(condition.m_cJudge, matches, misses);
}

bool cCharaObj::MatchKeyHistory(const CheckedVector<cEdKeyCond*>& conditions, int32_t slack)
{
    const int32_t n = static_cast<int32_t>(conditions.size());
    if (n == 0)
        return true;
    if (Player.empty() || Player.front().m_pInput == nullptr)
        return false;
    cKeyCursor cursor(*Player.front().m_pInput);
    auto matchAt = [&](int32_t i, int32_t& length) {
        const cEdKeyCond* condition = conditions.CheckedAt(i);
        return condition != nullptr && MatchKeyCondAt(*condition, cursor, length);
    };

    int32_t length = 0;
    int32_t i = n - 1;
    // The last condition gets no slack: it must hold right now.
    if (!matchAt(i, length))
        return false;
    while (i > 0) {
        ShiftKeyCursor(cursor, -length);
        --i;
        if (matchAt(i, length))
            continue;
        if (slack <= 0)
            return false;
        bool matched = false;
        int32_t stepped = 0;
        // Up to `slack` frames may lie between two conditions; with 3, the points 1, 2 and 3
        // frames further back are tried.
        while (stepped < slack && !matched) {
            ShiftKeyCursor(cursor, -1);
            ++stepped;
            matched = matchAt(i, length);
        }
        if (matched)
            continue;
        // One frame into the next condition's run: the two may not both hold there.
        ShiftKeyCursor(cursor, stepped + 1);
        if (!matchAt(i, length))
            return false;
        int32_t nextLength = 0;
        // If the later condition holds at this same point, the two overlap instead of following
        // each other, which only the compatibility setting accepts.
        if (!SystemData.m_bCompatKeyCond && matchAt(i + 1, nextLength))
            return false;
    }
    return true;
}

bool cCharaObj::CheckFlowKeys(cFlowRun& run)
{
    if (run.m_vKeyConds.empty())
        return true;
    const cEdFlow& flow = *run.m_lpFlow;
    const bool matched = MatchKeyHistory(run.m_vKeyConds, flow.m_cKeySlack);
    if (flow.m_bHoldRepeat)
        return matched;
    if (!matched) {
        run.m_bKeyHeld = 0;
        return false;
    }
    // This match has already fired, so the flow stays quiet until the keys stop matching. An
    // always-triggered flow in a group still marks its group as running.
    if (run.m_bKeyHeld) {
        const int32_t group = run.Group();
        if (run.Trigger() == TRG_ALWAYS && group != 0) {
            m_GroupRunning.CheckedAt(group) = 1;
            m_GroupReleased.CheckedAt(group) = 1;
            m_bReleaseGroups = 1;
        }
        return false;
    }
    run.m_bKeyHeld = 1;
    return true;
}

int32_t cCharaObj::HeldDirectionKey(int32_t playerNo)
{
    cInputDev* device = PlayerInputDevice(playerNo);
    if (device == nullptr)
        return 0;
    // The lowest pressed entry wins, and 0 also stands for no device or no key down.
    for (int32_t entry = 0; entry < kDirKeyHistories; ++entry)
        if (InputEntryPressed(*device, entry))
            return entry;
    return 0;
}
