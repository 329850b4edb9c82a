/*
 * Fills the registry with the editor's accelerator tables and list popups, all written out as
 * literal rows. RegisterListResources is the entry point and works once per run. It passes each
 * key table through Table, which turns the short rows into Win32 style accelerator entries, and
 * each popup through ClearMenu or InsertMenu, which supply the texts. The command numbers are the
 * contract with the lists: a list must be given the same numbers that its table and popup send.
 */
#include "lists/ListResources.h"

#include "MenuRegistry.h"
#include "QtWin.h"

#include <initializer_list>

namespace {

// Letters can be written as characters because the virtual key code of A to Z equals the capital's
// ASCII code.
struct Key {
    uint16_t key;
    bool ctrl;
    uint16_t command;
};

// FVIRTKEY is set on every entry, so keys are matched by virtual key code and not by character.
// {'C', true, 40001} gets the flags 1 | 8 = 9, while {VK_DELETE, false, 40008} gets 1.
void Table(int id, std::initializer_list<Key> keys)
{
    AcceleratorTable table;
    for (const Key& k : keys)
        table.push_back({static_cast<uint8_t>(FVIRTKEY | (k.ctrl ? FCONTROL : 0)), k.key, k.command});
    RegisterAcceleratorTable(id, table);
}

// The seven texts of the popups ("メニュー").
const char* const kMenuTitle = "\x83\x81\x83j\x83\x85\x81[";
// The texts are Shift-JIS bytes. A hex escape swallows every hex digit after it, so a trail byte
// that is a hex digit must itself be escaped: "\x83\x41" keeps two bytes, "\x83A" would not.
const char* const kCut = "\x90\xD8\x82\xE8\x8E\xE6\x82\xE8";                  // 切り取り
const char* const kCopy = "\x83R\x83s\x81[";                                   // コピー
const char* const kPaste = "\x93\x5C\x82\xE8\x95t\x82\xAF";                   // 貼り付け
const char* const kClear = "\x83\x66\x81[\x83\x5E\x82\xCC\x83N\x83\x8A\x83\x41";  // データのクリア
const char* const kInsert = "\x90V\x8BK\x91\x7D\x93\xFC";                     // 新規挿入
const char* const kDelete = "\x8D\xED\x8F\x9C";                               // 削除

// Cut, copy, paste, then either clear or insert and delete.
void ClearMenu(int id, uint16_t cut, uint16_t copy, uint16_t paste, uint16_t clear)
{
    RegisterMenuResource(id, {{kMenuTitle, {{cut, kCut}, {copy, kCopy}, {paste, kPaste}, {0, ""}, {clear, kClear}}}});
}

// The parameter is called erase because delete is a C++ keyword.
void InsertMenu(int id, uint16_t cut, uint16_t copy, uint16_t paste, uint16_t insert, uint16_t erase)
{
    RegisterMenuResource(id, {{kMenuTitle,
                               {{cut, kCut},
                                {copy, kCopy},
                                {paste, kPaste},
                                {0, ""},
                                {insert, kInsert},
                                {0, ""},
                                {erase, kDelete}}}});
}

}  // namespace

void RegisterListResources()
{
    static bool done = false;
    if (done)
        return;
    // The flag is static, so repeated calls from several templates register nothing twice.
    done = true;
    Table(105, {{'C', true, 40001}, {'D', true, 40162}, {'G', true, 40133}, {'I', true, 40002}, {'N', true, 40003},
                {'O', true, 40004}, {'S', true, 40005}, {'T', true, 40006}, {'V', true, 40007},
                {VK_DELETE, false, 40008}, {VK_F5, false, 40165}, {VK_SPACE, false, 40163}, {'X', true, 40009},
                {'Y', true, 40010}, {'Z', true, 40011}});
    Table(106, {{'C', true, 40012}, {'G', true, 40153}, {'I', true, 40013}, {'N', true, 40014}, {'O', true, 40015},
                {'S', true, 40016}, {'T', true, 40154}, {'V', true, 40017}, {VK_DELETE, false, 40018},
                {'X', true, 40019}, {'Y', true, 40020}, {'Z', true, 40021}});
    Table(107, {{'C', true, 40022}, {'G', true, 40155}, {'I', true, 40023}, {'N', true, 40024}, {'O', true, 40025},
                {'S', true, 40026}, {'T', true, 40156}, {'V', true, 40027}, {VK_DELETE, false, 40028},
                {'X', true, 40029}, {'Y', true, 40030}, {'Z', true, 40031}});
    // Shares most numbers with table 105, such as 40001 for Ctrl+C, but has its own for Ctrl+I
    // (40033) and Delete (40032). A list must therefore know which table it was given.
    Table(108, {{'C', true, 40001}, {'G', true, 40133}, {'I', true, 40033}, {'N', true, 40003}, {'O', true, 40004},
                {'S', true, 40005}, {'T', true, 40006}, {'V', true, 40007}, {VK_DELETE, false, 40032},
                {'X', true, 40009}, {'Y', true, 40010}, {'Z', true, 40011}});
    Table(109, {{'C', true, 40022}, {'I', true, 40036}, {'N', true, 40024}, {'O', true, 40025}, {'S', true, 40026},
                {'V', true, 40027}, {VK_DELETE, false, 40037}, {'X', true, 40029}, {'Y', true, 40030},
                {'Z', true, 40031}});
    Table(110, {{'C', true, 40012}, {'I', true, 40034}, {'N', true, 40014}, {'O', true, 40015}, {'S', true, 40016},
                {'V', true, 40017}, {VK_DELETE, false, 40035}, {'X', true, 40019}, {'Y', true, 40020},
                {'Z', true, 40021}});
    Table(111, {{'C', true, 40091}, {'G', true, 40158}, {'I', true, 40092}, {'N', true, 40093}, {'O', true, 40094},
                {'S', true, 40095}, {'T', true, 40157}, {'V', true, 40096}, {VK_DELETE, false, 40097},
                {'X', true, 40098}, {'Y', true, 40099}, {'Z', true, 40100}});
    Table(112, {{'C', true, 40091}, {'I', true, 40101}, {'N', true, 40093}, {'O', true, 40094}, {'S', true, 40095},
                {'V', true, 40096}, {VK_DELETE, false, 40102}, {'X', true, 40098}, {'Y', true, 40099},
                {'Z', true, 40100}});
    // Menu 112 does not clash with accelerator table 112, since the two kinds are registered
    // through separate functions.
    ClearMenu(112, 40038, 40039, 40040, 40041);
    ClearMenu(113, 40103, 40104, 40105, 40113);
    ClearMenu(114, 40108, 40109, 40110, 40114);
    ClearMenu(176, 40115, 40116, 40117, 40118);
    // Menus 115, 116, 117 and 177 reuse the cut, copy and paste numbers of 112, 113, 114 and 176,
    // and differ in the commands after them.
    InsertMenu(115, 40038, 40039, 40040, 40042, 40043);
    InsertMenu(116, 40103, 40104, 40105, 40106, 40107);
    InsertMenu(117, 40108, 40109, 40110, 40111, 40112);
    InsertMenu(177, 40115, 40116, 40117, 40119, 40120);
}
