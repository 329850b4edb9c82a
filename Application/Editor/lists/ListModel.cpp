/*
 * Supplies the parts of the list model that don't depend on the element type: command id presets,
 * the key of each command slot, the beep and the selection count. Accelerator ids, menu ids and
 * ListSlotKey use the same slot numbering, so a change of slot order has to be made in all of
 * them.
 */
#include "lists/ListModel.h"

#include "framework/MessageBox.h"
#include "framework/WinMessages.h"

namespace {

struct Preset {
    int32_t kind;
    int32_t set;
    ListCommandIds accel;
    ListCommandIds menu;
};

// Kind 0 fills slots 3 and 5, kind 1 slots 4 and 6. A 0 means no command: kind 0 has a key for
// slot 3 but no menu item.
constexpr Preset kPresets[] = {
    {0, 1, {40009, 40001, 40007, 40002, 0, 40008, 0}, {40038, 40039, 40040, 0, 0, 40041, 0}},
    {0, 2, {40019, 40012, 40017, 40013, 0, 40018, 0}, {40103, 40104, 40105, 0, 0, 40113, 0}},
    {0, 3, {40029, 40022, 40027, 40023, 0, 40028, 0}, {40108, 40109, 40110, 0, 0, 40114, 0}},
    {0, 4, {40098, 40091, 40096, 40092, 0, 40097, 0}, {40115, 40116, 40117, 0, 0, 40118, 0}},
    {1, 1, {40009, 40001, 40007, 0, 40033, 0, 40032}, {40038, 40039, 40040, 0, 40042, 0, 40043}},
    {1, 2, {40019, 40012, 40017, 0, 40034, 0, 40035}, {40103, 40104, 40105, 0, 40106, 0, 40107}},
    {1, 3, {40029, 40022, 40027, 0, 40036, 0, 40037}, {40108, 40109, 40110, 0, 40111, 0, 40112}},
    {1, 4, {40098, 40091, 40096, 0, 40101, 0, 40102}, {40115, 40116, 40117, 0, 40119, 0, 40120}},
};

const Preset* FindPreset(int32_t kind, int32_t set)
{
    for (const Preset& preset : kPresets)
        if (preset.kind == kind && preset.set == set)
            return &preset;
    return nullptr;
}

}  // namespace

std::function<void()>& ListBeepHook()
{
    // Created on the first call and shared by all lists; cCtrlList::Attach fills it only while it
    // is empty.
    static std::function<void()> hook;
    return hook;
}

void ListBeep()
{
    if (ListBeepHook())
        ListBeepHook()();
}

int32_t CountSelected(const CheckedVector<int32_t>& flags)
{
    int32_t count = 0;
    for (int32_t flag : flags)
        if (flag)
            ++count;
    return count;
}

bool ListAccelPreset(int32_t kind, int32_t set, ListCommandIds& ids)
{
    // For an unknown pair `ids` keeps its old content, so the result must be checked before using
    // it.
    const Preset* preset = FindPreset(kind, set);
    if (preset)
        ids = preset->accel;
    return preset != nullptr;
}

bool ListMenuPreset(int32_t kind, int32_t set, ListCommandIds& ids)
{
    const Preset* preset = FindPreset(kind, set);
    if (preset)
        ids = preset->menu;
    return preset != nullptr;
}

uint32_t ListSlotKey(int slot)
{
    static constexpr uint32_t keys[kListSlots] = {'X', 'C', 'V', 'I', 'I', VK_DELETE, VK_DELETE};
    return slot >= 0 && slot < kListSlots ? keys[slot] : 0;
}

bool ListSlotNeedsCtrl(int slot)
{
    // Slots 5 and 6 are the Delete key, which works without Ctrl.
    return slot >= 0 && slot <= 4;
}

void ReportMissingPreset(bool menu)
{
    if (menu)  // ポップアップメニューのIDが用意されていません！
        DebugMesBoxF("%s", "\x83\x7C\x83\x62\x83v\x83\x41\x83\x62\x83v\x83\x81\x83j\x83\x85\x81[\x82\xCCID\x82\xAA"
                           "\x97p\x88\xD3\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81I");
    else  // アクセラレータのIDが用意されていません！
        DebugMesBoxF("%s", "\x83\x41\x83N\x83Z\x83\x89\x83\x8C\x81[\x83\x5E\x82\xCCID\x82\xAA\x97p\x88\xD3\x82\xB3"
                           "\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81I");
}
