#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "database/DatabaseModel.h"
#include "lists/CtrlList.h"

#include <string>

class cSheetDatabase;

// What the sheet does with each page.
class cDbPageBase : public cBoundDialog {
public:
    cDbPageBase(uint16_t templateId, cWindowRegistry* registry, cSheetDatabase* sheet)
        : cBoundDialog(templateId, nullptr, 2, registry), m_pDbSheet(sheet)
    {
    }
    // The working copy into the database (a page without a window keeps the list).
    virtual void Commit() = 0;
    // The element of the current row (or the first shown one) into the edit buffer.
    virtual void LoadSelected() = 0;
    virtual void DrawSample(int32_t step) { OnPaint(); }

    cSheetDatabase* m_pDbSheet;
};

using TextEntry = cCtrlEntry<cTextEdit, TextBind>;
using CheckEntry = cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>>;
using ButtonEntry = cCtrlEntry<cCtrlButton, ItemBind>;
using PlainEntry = cCtrlEntry<cCtrlPlain, ItemBind>;
using PictureEntry = cCtrlEntry<cCtrlPicture, PictureBind>;
template <typename T>
using ValEntry = cCtrlEntry<cCtrlEditVal<T>, EditValBind<T>>;
template <typename T>
using ComboEntry = cCtrlEntry<cCtrlCombo<T>, ComboBind<T>>;
template <typename T, typename Work = CheckedVector<T>>
using ListEntry = cCtrlEntry<cCtrlList<T, Work>, ListBind<T, Work>>;

// The common page: a working copy of one database list, its edit buffer, the list with
// "新規", "クリア" and "データ数", the name and, on pages with a file, the path, its
// "参照" and "ファイル名と同じ".
template <typename T>
class cDbPage : public cDbPageBase {
public:
    cDbPage(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry, cSheetDatabase* sheet, bool hasPath);

    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void Commit() override;
    void LoadSelected() override;

    cCtrlList<T>& List() { return m_cgList.m_Ctrl; }

    int32_t m_nPage;
    CheckedVector<T>& m_Global;
    CheckedVector<T> m_Work;
    T m_Edit;
    ListEntry<T> m_cgList;
    TextEntry m_cgName;
    TextEntry m_cgPath;
    CheckEntry m_cgNameFromFile;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_Buttons;
    bool m_bHasPath;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
    // The page's own controls, attached after the common ones.
    virtual void AttachPage() {}
    // The page's own commands; true when the command was one of them.
    virtual bool PageCommand(uint16_t id, uint16_t code) { return false; }
    // After every command once initialised: the name from the path and the page's rules.
    virtual void DisplayUpdate() { UpdateNameFromPath(); }
    // After the list took a key or menu command, a count or a new entry.
    virtual void AfterListChange() {}
    void UpdateNameFromPath();
    // "参照": the chosen file, relative to the project, into the text field `target`.
    bool BrowseInto(TextEntry& target);
    void AddButtons(std::initializer_list<uint16_t> ids);
    // The control of one of the page's plain buttons; null when the page has none with that id.
    cCtrl* ButtonCtrl(uint16_t id);
    // A key or menu command of the page's list, else of an inner list (whose change is
    // stored into the current element); false when neither took it.
    template <typename E, typename Work>
    bool InnerListCommand(cCtrlList<E, Work>& inner, WPARAM wParam);
    // The insert, edit and delete buttons of an inner list, its double click (each stores
    // the change into the current element), then InnerListCommand.
    struct InnerListIds {
        uint16_t insert, edit, remove, list, dialog;
    };
    template <typename E, typename Work>
    bool InnerListButtons(cCtrlList<E, Work>& inner, const InnerListIds& ids, uint16_t id, uint16_t code);
};

class cPageAnimeSet;

// A sample control of the set page, bound to a field of the edit buffer's first animation.
// That animation moves whenever a set is copied into the buffer, and a set may have none:
// the field is found anew for every read and write.
template <typename Ctrl, typename T>
class cFirstAnimeCtrl : public Ctrl {
public:
    template <typename Bind>
    void Attach(cWindow* dialog, const Bind& bind)
    {
        WithField([&] {
            Bind located = bind;
            located.m_pValue = this->m_pValue;
            Ctrl::Attach(dialog, located);
        });
    }
    void DataToCtrl() override
    {
        WithField([this] { Ctrl::DataToCtrl(); });
    }
    void CtrlToData() override
    {
        WithField([this] { Ctrl::CtrlToData(); });
    }

    // The field: `member` of the first animation of `set`.
    void Locate(cEdAnimeSet* set, T cEdAnime::*member)
    {
        m_pSet = set;
        m_pMember = member;
    }

private:
    template <typename F>
    void WithField(F use)
    {
        this->m_pValue = m_pSet && !m_pSet->m_Animes.empty() ? &(m_pSet->m_Animes[0].*m_pMember) : nullptr;
        use();
        this->m_pValue = nullptr;
    }

    cEdAnimeSet* m_pSet = nullptr;
    T cEdAnime::*m_pMember = nullptr;
};
template <typename Ctrl, typename Bind, typename T>
using FirstAnimeEntry = cCtrlEntry<cFirstAnimeCtrl<Ctrl, T>, Bind>;

class cPageAnime : public cDbPage<cEdAnime> {
public:
    cPageAnime(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    void DrawSample(int32_t step) override;
    void OnFrame();

    ComboEntry<uint8_t> m_cgKind;
    ValEntry<int16_t> m_cgNumber;
    ValEntry<int16_t> m_cgStart;
    PictureEntry m_cgSample;
    int32_t m_bReshow = 0;

protected:
    void AttachPage() override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    void DisplayUpdate() override;
};

class cPageAnimeSet : public cDbPage<cEdAnimeSet> {
public:
    cPageAnimeSet(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    void DrawSample(int32_t step) override;
    void OnFrame();
    int32_t SelectedAnime() { return m_cgAnimes.m_Ctrl.GetCurIndex(); }
    int32_t ShownFlyShift() { return m_cgFly.m_Ctrl.GetValue(); }

    ValEntry<int32_t> m_cgFly;
    ValEntry<int32_t> m_cgInvincible;
    ValEntry<int32_t> m_cgBlock;
    // The four animations, edited in the edit buffer's own list.
    ListEntry<cEdAnime, decltype(cEdAnimeSet::m_Animes)> m_cgAnimes;
    FirstAnimeEntry<cCtrlCombo<uint8_t>, ComboBind<uint8_t>, uint8_t> m_cgKind;
    FirstAnimeEntry<cCtrlEditVal<int16_t>, EditValBind<int16_t>, int16_t> m_cgNumber;
    FirstAnimeEntry<cCtrlEditVal<int16_t>, EditValBind<int16_t>, int16_t> m_cgStart;
    PictureEntry m_cgSample;
    int32_t m_bReshow = 0;

protected:
    void AttachPage() override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    void DisplayUpdate() override;
};

class cPageBmpCharaExc : public cDbPage<cEdBmpCharaExc> {
public:
    cPageBmpCharaExc(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    CheckEntry m_cgGiant;
    ComboEntry<int32_t> m_cgSize;

protected:
    void AttachPage() override;
    void DisplayUpdate() override;
};

class cPageSwordType : public cDbPage<cEdSwordType> {
public:
    cPageSwordType(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    ListEntry<cEdSwordPos, decltype(cEdSwordType::m_Positions)> m_cgPositions;
    TextEntry m_cgRight;

protected:
    void AttachPage() override;
    bool PageCommand(uint16_t id, uint16_t code) override;
};

class cPageEffect : public cDbPage<cEdEffect> {
public:
    cPageEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    ValEntry<int32_t> m_cgWidth;
    ValEntry<int32_t> m_cgHeight;
    CheckEntry m_cgEnlarge;
    ListEntry<cEdEffectFrame> m_cgFrames;

protected:
    void AttachPage() override;
    bool PageCommand(uint16_t id, uint16_t code) override;
};

// The character effect and screen effect pages.
template <typename T>
class cPageKindEffect : public cDbPage<T> {
public:
    cPageKindEffect(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry, cSheetDatabase* sheet,
                    const char* const* kindNames, EffectKindView (*viewOf)(int32_t));
    void OnInitDialog() override;
    void ApplyKind(bool ranges, bool reset);
    void WidenRanges();
    void ReloadCurrent();

    ComboEntry<int32_t> m_cgKind;
    ValEntry<int32_t> m_cgParams[kEffectParamCount];
    int32_t m_nShownKind = -1;  // none yet

protected:
    void AttachPage() override;
    bool PageCommand(uint16_t id, uint16_t code) override;
    void AfterListChange() override;
    void DisplayUpdate() override {}
    virtual void ShowColourSample(bool show) {}
    EffectKindView (*m_pfnViewOf)(int32_t);
};

class cPageCharaEffect : public cPageKindEffect<cEdCharaEffect> {
public:
    cPageCharaEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
    void DrawColourSample();
    void OnPaint() override { DrawColourSample(); }
    PictureEntry m_cgColour;

protected:
    void AttachPage() override;
    void ShowColourSample(bool show) override;
};

class cPageScrEffect : public cPageKindEffect<cEdScrEffect> {
public:
    cPageScrEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet);
};

// Pictures, sound effects and music: a name and a file; the last two play it.
template <typename T>
class cPageMedia : public cDbPage<T> {
public:
    cPageMedia(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry, cSheetDatabase* sheet);

protected:
    bool PageCommand(uint16_t id, uint16_t code) override;
    void AttachPage() override;
};
using cPagePicture = cPageMedia<cEdPicture>;
using cPageSound = cPageMedia<cEdSound>;
using cPageBgm = cPageMedia<cEdBgm>;

// The frames of one animation (221).
class cDlgAnimePattern : public cBoundDialog {
public:
    cDlgAnimePattern(cDialog* parent, cWindowRegistry* registry, cEdAnime* anime, cSheetDatabase* sheet,
                     bool fromSet, int32_t setRow);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void DrawSample();

    cEdAnime* m_pAnime;
    cSheetDatabase* m_pDbSheet;
    bool m_bFromSet;
    int32_t m_nSetRow;
    CheckedVector<cEdAnimeFrame> m_Work;
    cEdAnimeFrame m_Edit;
    ListEntry<cEdAnimeFrame> m_cgFrames;
    CheckEntry m_cgCommand;
    ValEntry<int32_t> m_cgPattern;
    ValEntry<int32_t> m_cgTime;
    PictureEntry m_cgSample;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;
};

// One frame of an effect (236).
class cDlgEffectFrame : public cBoundDialog {
public:
    cDlgEffectFrame(cDialog* parent, cWindowRegistry* registry, cEdEffectFrame* frame);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    ValEntry<int32_t> m_cgFrame;
    ValEntry<int32_t> m_cgTime;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// One sword position (223).
class cDlgSwordPos : public cBoundDialog {
public:
    cDlgSwordPos(cDialog* parent, cWindowRegistry* registry, cEdSwordPos* position);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    ComboEntry<int32_t> m_cgDirection;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    CheckEntry m_cgMirrorX;
    CheckEntry m_cgMirrorY;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};
