/*
 * Keeps the control id tables of system pages 3 and 4 and works out from the system data which
 * controls are enabled. SystemPageEnables picks its rules by template id and walks the tables,
 * where row i stands for element i of the matching data list. It touches no window: the result is
 * a plain list of id and flag pairs. Ids are unique only within a page; 1327, for example, occurs
 * on pages 1, 3 and 4.
 */
#include "worldmap/SystemSheetRules.h"

// The row order is the element order of m_CarryOver. The kept ids jump after 1348 to 1408, 1416
// and 1417, so an id cannot be computed from its index.
const SysCheckPair kSys3Stock[cSystemData::kCarryOverCount] = {
    {1327, 1457}, {1328, 1458}, {1329, 1459}, {1330, 1460}, {1331, 1461}, {1332, 1462}, {1333, 1463},
    {1334, 1464}, {1335, 1465}, {1336, 1466}, {1337, 1467}, {1338, 1468}, {1339, 1469}, {1340, 1470},
    {1341, 1471}, {1342, 1472}, {1343, 1473}, {1344, 1474}, {1345, 1475}, {1346, 1476}, {1347, 1477},
    {1348, 1478}, {1408, 1479}, {1416, 1480}, {1417, 1481},
};

// The last row skips 1403 and 1404, which belong to the music table below.
const SysSoundRow kSys3Sounds[cSystemData::kSoundFileCount] = {
    {1355, 1356, 1357}, {1358, 1359, 1360}, {1361, 1362, 1363}, {1364, 1365, 1366}, {1367, 1368, 1369},
    {1370, 1371, 1372}, {1373, 1374, 1375}, {1376, 1377, 1378}, {1379, 1380, 1381}, {1382, 1383, 1384},
    {1385, 1386, 1387}, {1388, 1389, 1390}, {1391, 1392, 1393}, {1394, 1395, 1396}, {1397, 1398, 1399},
    {1400, 1401, 1402}, {1405, 1406, 1407},
};

// Only the first row has the combo id below the play id; the other three are the other way round,
// so the order must not be "tidied".
const SysBgmRow kSys3Bgms[cSystemData::kBgmNumberCount] = {
    {1349, 1350, 1453}, {1352, 1351, 1454}, {1354, 1353, 1455}, {1404, 1403, 1456},
};

// Rows 2 and 3 carry 0 for the digits and fill the last four columns instead; the other rows do
// the reverse.
const SysStatusRow kSys4Status[cSystemData::kStatusItemCount] = {
    {1358, 1359, 1002, 1360, 1373, 9, 0, 0, 0, 0},
    {1361, 1362, 1003, 1363, 1323, 9, 0, 0, 0, 0},
    {1364, 1365, 1004, 0, 0, 0, 1369, 1392, 1327, 1463},
    {1367, 1368, 1005, 0, 0, 0, 1391, 1393, 1328, 1464},
    {1370, 1371, 1006, 1372, 1326, 2, 0, 0, 0, 0},
};

const SysMenuRow kSys4TitleMenu[cSystemData::kTitleMenuCount] = {
    {1374, 1007}, {1375, 1008}, {1376, 1009}, {1377, 1010}, {1378, 1011}, {1379, 1012}, {1383, 1016},
};
const SysMenuRow kSys4MapMenu[cSystemData::kMapMenuCount] = {{1380, 1013}, {1381, 1014}, {1382, 1015}, {1390, 1023}};
const SysMenuRow kSys4OptionMenu[cSystemData::kOptionMenuCount] = {
    {1384, 1017}, {1385, 1018}, {1386, 1019}, {1387, 1020}, {1388, 1021}, {1389, 1022},
};

namespace {

// An element of a guarded list as a flag; a short list reads as unset.
template <typename List>
bool FlagAt(const List& list, size_t index)
{
    // The size test comes first, so the element is never read past the end of the list.
    return index < list.size() && list[index] != 0;
}

// N is taken from the table, so each row yields an entry even when the menu data is shorter; the
// rows beyond it come out disabled.
template <size_t N>
void MenuEnables(std::vector<SysCtrlEnable>& out, const SysMenuRow (&rows)[N], const CheckedVector<cSysMenuItem>& menu)
{
    for (size_t i = 0; i < N; ++i)
        out.push_back({rows[i].text, i < menu.size() && menu[i].m_bEnabled != 0});
}

}  // namespace

std::vector<SysCtrlEnable> SystemPageEnables(uint16_t templateId, const cSystemData& data)
{
    std::vector<SysCtrlEnable> out;
    // An id other than the three pages gives an empty list.
    switch (templateId) {
    case IDD_SYSTEM1:
        for (uint16_t id : {kSys1ScorePer1Up, kSys1ScorePer1UpSpin})
            out.push_back({id, data.m_bStageClear1Up != 0});
        for (uint16_t id : {kSys1InvincibleSpeed, kSys1InvincibleSpeedSpin})
            out.push_back({id, data.m_bInvincibleEffect != 0});
        break;
    case IDD_SYSTEM3:
        // Only the reset box depends on its flag; the kept box gets no entry here.
        for (size_t i = 0; i < std::size(kSys3Stock); ++i)
            out.push_back({kSys3Stock[i].reset, FlagAt(data.m_CarryOver, i)});
        // The three colour parts and their spins are open only in bitmap mode 1.
        for (size_t c = 0; c < 3; ++c) {
            out.push_back({kSys3TransColour[c], data.m_nBitmapMode == 1});
            out.push_back({kSys3TransColourSpin[c], data.m_nBitmapMode == 1});
        }
        break;
    case IDD_SYSTEM4:
        for (size_t i = 0; i < std::size(kSys4Status); ++i) {
            const SysStatusRow& row = kSys4Status[i];
            const bool shown = i < data.m_StatusItems.size() && data.m_StatusItems[i].m_bShow != 0;
            const bool symbol = i < data.m_StatusItems.size() && data.m_StatusItems[i].m_bSymbol != 0;
            out.push_back({row.symbol, shown});
            // A symbol replaces the text, so the text field needs the item shown and its symbol
            // off. Row 0 with both flags set gives 1359 enabled and 1002 disabled.
            out.push_back({row.text, shown && !symbol});
            // Skipping 0 keeps a control id of 0 out of the result.
            if (row.digits) {
                out.push_back({row.digits, shown});
                out.push_back({row.digitsSpin, shown});
            }
        }
        MenuEnables(out, kSys4TitleMenu, data.m_TitleMenu);
        MenuEnables(out, kSys4MapMenu, data.m_MapMenu);
        MenuEnables(out, kSys4OptionMenu, data.m_OptionMenu);
        // All ranking kinds follow a single switch, the option menu entry at index 3.
        for (uint16_t id : kSys4RankingKinds)
            out.push_back({id, kSysOptionRanking < data.m_OptionMenu.size() &&
                                   data.m_OptionMenu[kSysOptionRanking].m_bEnabled != 0});
        break;
    default:
        break;
    }
    return out;
}

bool SystemBgmPlayable(int32_t number, size_t bgmCount)
{
    // The sign is tested before the cast, because a negative number would turn into a huge size_t.
    // With 5 entries, numbers 1 to 4 can be played.
    return number > 0 && static_cast<size_t>(number) < bgmCount;
}
