// before the toolkit, whose "slots" keyword would clash with the set's member
#include "framework/audio/MciSoundSet.h"

#include "database/DatabasePages.h"

#include "app/ProjectLoad.h"
#include "database/DatabaseWindow.h"
#include "dialogs/InputDialogs.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/audio/BgmManager.h"
#include "lists/ListResources.h"
#include "palette/DataMoveDialog.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace {

constexpr uint16_t kSampleKind = 1254;
constexpr uint16_t kSampleNumber = 1036;
constexpr uint16_t kSamplePicker = 1446;
constexpr uint16_t kSampleStart = 1038;
constexpr uint16_t kSamplePicture = 1070;
// Three parallel arrays: entry p of each belongs to parameter p, as its field, its spin button and
// its label. The ids are not consecutive (the third field is 1162, the fourth 1169), so they
// cannot be computed from the first one.
const uint16_t kParamIds[kEffectParamCount] = {1160, 1161, 1162, 1169, 1171};
const uint16_t kParamSpins[kEffectParamCount] = {1163, 1164, 1057, 1058, 1059};
const uint16_t kParamLabels[kEffectParamCount] = {1165, 1166, 1167, 1168, 1170};

// Row text of the page lists. A null element gives an empty string, so the text of an earlier row
// cannot remain in `text`.
template <typename T>
ListItemText<T> NameRow()
{
    return [](std::string& text, int32_t, const T* element) { text = element ? element->m_strName : std::string(); };
}

// Wraps one of the model's row functions as a list callback. `format` is captured by value because
// the callback stays in the list's binding after the constructor that made it has returned.
template <typename T, typename F>
ListItemText<T> RowOf(F format)
{
    return [format](std::string& text, int32_t, const T* element) { text = element ? format(*element) : std::string(); };
}

// A control that the dialog does not have is skipped, here and in the two helpers below, so shared
// code can name an id without first asking which page it runs on.
void SetLabel(cDialog& dialog, uint16_t id, const std::string& text)
{
    if (HWND control = GetDlgItem(dialog.m_hWnd, id))
        SetWindowTextSjis(control, text);
}

void ShowItem(cDialog& dialog, uint16_t id, bool show)
{
    if (HWND control = GetDlgItem(dialog.m_hWnd, id))
        ShowWindow(control, show);
}

void EnableItem(cDialog& dialog, uint16_t id, bool enable)
{
    if (HWND control = GetDlgItem(dialog.m_hWnd, id))
        EnableWindow(control, enable);
}

// Closing the window of a modal dialog closes it with 0.
LRESULT CloseOnRequest(cDialog& dialog, uint32_t message, LRESULT result)
{
    // The callers pass the result of the base class's DialogProc, so the base has already seen the
    // message when the dialog is closed here.
    if (message == WM_CLOSE) {
        dialog.Close(0);
        return 1;
    }
    return result;
}

// OK (1000) reads the controls back and closes with IDOK, Cancel (1001) closes with 0; true
// when the command was one of the two.
bool CloseOnButton(cDialog& dialog, WPARAM wParam)
{
    // A non-zero high word is a notification or an accelerator, not a button click.
    if (HiWord(wParam) != 0)
        return false;
    if (LoWord(wParam) == 1000) {
        // The values are read back before Close, while the dialog is still open. The Cancel branch
        // leaves this call out, which is what makes it drop the typed values.
        dialog.ControlsToData();
        dialog.Close(IDOK);
        return true;
    }
    if (LoWord(wParam) == 1001) {
        dialog.Close(0);
        return true;
    }
    return false;
}

// Draws the sample copies into a picture: cleared, the images, shown.
void PaintSample(cSheetDatabase* sheet, cCtrlPicture& picture, const std::vector<ImageBlit>& blits)
{
    // Without a window or a back bitmap there is nothing to draw into, which can happen when a
    // redraw is asked for before the picture is attached.
    if (!picture.m_hWnd || picture.m_bmpBack.IsEmpty())
        return;
    // Clearing first removes the previous frame, whose pixels would otherwise show around a
    // smaller image. If no drawing service is set, the picture is presented black.
    picture.m_bmpBack.Fill(0, 0, 0);
    if (sheet && sheet->Services().drawImages)
        sheet->Services().drawImages(picture.m_bmpBack, blits);
    picture.Present();
}

}  // namespace

// ---- the common page

template <typename T>
cDbPage<T>::cDbPage(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry, cSheetDatabase* sheet,
                    bool hasPath)
    : cDbPageBase((RegisterDatabaseTemplates(), DatabasePages[page].dialogId), registry, sheet), m_nPage(page),
      m_Global(list), m_bHasPath(hasPath)
{
    const DatabasePageInfo& info = DatabasePages[page];
    // m_Global refers to the database's own list, so this padding reaches the database itself.
    // With firstShown 1 the list grows to two records: the reserved entry 0 and the first one
    // shown.
    while (m_Global.size() < static_cast<size_t>(info.firstShown + 1))
        m_Global.push_back(T());
    // There are three levels of data: m_Global is the database's list, m_Work the page's copy of
    // it, and m_Edit the single record that the fields are bound to. The copy must come after the
    // padding, or m_Work would lack the record that LoadSelected falls back to.
    m_Work = m_Global;
    m_cgList.m_Bind.Set(info.listId, &m_Global, &m_Work, &m_Edit, 1, NameRow<T>(), 1, 1, info.maxCount,
                        info.firstShown, 1, 0);
    m_cgName.m_Bind.Set(IDC_DB_NAME, &m_Edit.m_strName, kDbNameChars, 1);
    // Record types without a file name or without the follow flag compile to nothing here and
    // leave the control unbound. OnInitDialog checks the path's target for that reason, and the
    // sword page binds its own string to the same control.
    if constexpr (requires(T t) { t.m_strFileName; })
        m_cgPath.m_Bind.Set(IDC_DB_PATH, &m_Edit.m_strFileName, kDbPathBytes, 0);
    if constexpr (requires(T t) { t.m_bNameFromFile; })
        m_cgNameFromFile.m_Bind.Set(IDC_DB_NAME_FROM_FILE, &m_Edit.m_bNameFromFile);
    AddButtons({IDC_DB_NEW, IDC_DB_CLEAR, IDC_DB_COUNT});
    if (hasPath)
        AddButtons({IDC_DB_BROWSE});
}

// Finds a button by the id in its binding. Null when the page has no such button.
template <typename T>
cCtrl* cDbPage<T>::ButtonCtrl(uint16_t id)
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i].m_Bind.m_nId == id)
            return &m_Buttons[i].m_Ctrl;
    return nullptr;
}

// Appends to the buttons already there, so the constructors of derived pages can call it again for
// their own ids. It has to happen before OnInitDialog, which attaches the buttons that m_Buttons
// holds at that moment.
template <typename T>
void cDbPage<T>::AddButtons(std::initializer_list<uint16_t> ids)
{
    size_t first = m_Buttons.size();
    m_Buttons.resize(first + ids.size());
    for (uint16_t id : ids)
        m_Buttons[first++].m_Bind.Set(id);
}

template <typename T>
void cDbPage<T>::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    RegisterListResources();
    AttachCtrl(this, m_cgList);
    AttachCtrl(this, m_cgName);
    if (m_bHasPath) {
        // The target is empty if neither this class nor the derived page has bound a string to the
        // path field.
        if (m_cgPath.m_Bind.target)
            AttachCtrl(this, m_cgPath);
        AttachCtrl(this, m_cgNameFromFile);
    }
    AttachCtrls(this, m_Buttons);
    // The page's own controls must be attached before the first DataToControls and DisplayUpdate
    // below, since both work on them.
    AttachPage();
    List().SetupCommands(105, 112, 0, 1);
    ConnectPopup(List());
    // Fills m_Edit before the controls are loaded from it; otherwise the page would open with a
    // default record in its fields.
    LoadSelected();
    List().SetCurSel(0, 1);
    DataToControls();
    DisplayUpdate();
    // Set last, so that the DisplayUpdate above prepares ranges and the player's table but draws
    // no sample: DrawAnimeSample returns while the flag is clear. OnOwnCommand also skips its
    // update until then.
    m_bInitialized = 1;
}

template <typename T>
LRESULT cDbPage<T>::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Calls cDialog's version directly, whereas the modal dialogs further down go through
    // cBoundDialog.
    return cDialog::DialogProc(window, message, wParam, lParam);
}

template <typename T>
void cDbPage<T>::Commit()
{
    // Without a window there are no controls to read, and m_Work stays as it is.
    if (m_hWnd)
        List().CtrlToData();
}

template <typename T>
void cDbPage<T>::LoadSelected()
{
    // The index counts records of m_Work, including a reserved entry 0. With no selection the
    // first shown record is used, and if that does not exist either, m_Edit is left alone.
    int32_t index = List().GetCurIndex();
    if (index < 0)
        index = DatabasePages[m_nPage].firstShown;
    if (index >= 0 && static_cast<size_t>(index) < m_Work.size())
        m_Edit = m_Work[static_cast<size_t>(index)];
}

template <typename T>
void cDbPage<T>::UpdateNameFromPath()
{
    if (!m_bHasPath || !m_cgNameFromFile.m_Ctrl.m_hWnd)
        return;
    // While the box is ticked the name is derived, so its field is locked. Unticking unlocks it
    // and keeps the last derived name as a starting point for typing.
    bool follow = m_cgNameFromFile.m_Ctrl.GetCheck() != 0;
    m_cgName.m_Ctrl.Enable(!follow);
    if (!follow)
        return;
    std::string path, name;
    m_cgPath.m_Ctrl.GetText(path);  // the sword page's left-facing bitmap
    // A path without a dot in its file name, such as an empty one, yields no name, and the field
    // keeps the text it has.
    if (NameFromPath(path, name))
        m_cgName.m_Ctrl.SetText(name);
}

template <typename T>
template <typename E, typename Work>
bool cDbPage<T>::InnerListCommand(cCtrlList<E, Work>& inner, WPARAM wParam)
{
    // The page's list is asked first. If it took the command, another record may now be selected,
    // so the fields are reloaded through OnControlChanged and AfterListChange. A command of the
    // inner list changes part of the current record, which then has to be stored back.
    if (List().OnAccelCommand(wParam) || List().OnMenuCommand(wParam)) {
        OnControlChanged(&List());
        AfterListChange();
        return true;
    }
    if (inner.OnAccelCommand(wParam) || inner.OnMenuCommand(wParam)) {
        List().StoreCurrent();
        return true;
    }
    return false;
}

template <typename T>
template <typename E, typename Work>
bool cDbPage<T>::InnerListButtons(cCtrlList<E, Work>& inner, const InnerListIds& ids, uint16_t id, uint16_t code)
{
    // Common handling of an inner list's buttons: insert, edit and delete each store the current
    // record after a change and report the command as handled even when the user cancelled.
    // Unrelated ids go on to InnerListCommand.
    cDialog* holder = nullptr;
    if (id == ids.insert && code == 0) {
        if (inner.InsertAndEdit(0, &holder, ids.dialog, nullptr, 0, 0))
            List().StoreCurrent();
        return true;
    }
    // A double click in the list is the same as its edit button.
    if ((id == ids.edit && code == 0) || (id == ids.list && code == LBN_DBLCLK)) {
        if (inner.EditCurrent(&holder, ids.dialog, nullptr, 0, 0))
            List().StoreCurrent();
        return true;
    }
    if (id == ids.remove && code == 0) {
        if (inner.Delete(-1, 0))
            List().StoreCurrent();
        return true;
    }
    // The list's other notifications, such as a selection change, need no work here. They are
    // consumed so that their id and code are not tried as a menu or accelerator command.
    if (id == ids.list)
        return true;
    return InnerListCommand(inner, MakeWParam(id, code));
}

template <typename T>
bool cDbPage<T>::BrowseInto(TextEntry& target)
{
    const DatabaseFileChoice* choice = DatabaseFileChoiceOf(m_nPage);
    if (!choice)
        return false;
    std::string path;
    // False covers both a cancelled dialog and an error, and in each case the target keeps its
    // text. The text is set at the very end, after the path has passed the checks.
    if (!OpenFileDialog(m_hWnd, path, choice->filter, choice->initialFolder, choice->title,
                        choice->defaultExtension, 0))
        return false;
    // The path is stored relative, so this must come before ChosenPathProblem, which measures the
    // length of the relative form.
    if (!MakeRelativePath(path))
        return false;
    std::string problem = ChosenPathProblem(path);
    if (!problem.empty()) {
        ErrMesBoxToF(m_hWnd, "%s", problem.c_str());
        return false;
    }
    target.m_Ctrl.SetText(path);
    return true;
}

template <typename T>
void cDbPage<T>::OnOwnCommand(WPARAM wParam, LPARAM)
{
    uint16_t id = static_cast<uint16_t>(LoWord(wParam));
    uint16_t code = static_cast<uint16_t>(HiWord(wParam));
    cCtrlList<T>& list = List();
    // The derived page sees the command first and can replace the common handling by returning
    // true. In either case control reaches the DisplayUpdate at the end.
    if (!PageCommand(id, code)) {
        if (id == list.m_wId && code == LBN_SELCHANGE) {
            OnControlChanged(&list);
        } else if (id == IDC_DB_NEW && code == 0) {
            // Append, ClearItems and SetCount report whether they changed something. After a
            // change the selected record may be another one, so the fields are reloaded before the
            // page's own AfterListChange runs.
            if (list.Append()) {
                OnControlChanged(&List());
                AfterListChange();
            }
        } else if (id == IDC_DB_CLEAR && code == 0) {
            if (list.ClearItems()) {
                OnControlChanged(&List());
                AfterListChange();
            }
        } else if (id == IDC_DB_COUNT && code == 0) {
            // The user sees and types the number of shown records: 11 records with entry 0
            // reserved are offered as 10. The limits 1 to maxCount are counted the same way.
            int32_t count = static_cast<int32_t>(m_Work.size()) - DatabasePages[m_nPage].firstShown;
            if (InputValueOverControl(this, m_pWindowRegistry, &count, 1, DatabasePages[m_nPage].maxCount,
                                      "\x83" "f\x81[\x83^\x90\x94", ButtonCtrl(IDC_DB_COUNT), 1) &&  // データ数
                list.SetCount(count)) {
                OnControlChanged(&List());
                AfterListChange();
            }
        } else if (id == IDC_DB_BROWSE && code == 0 && m_bHasPath) {
            BrowseInto(m_cgPath);
        } else if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam)) {
            OnControlChanged(&List());
            AfterListChange();
        }
    }
    // m_bEndedEarly is set by a page whose command failed in a way that must not count as a
    // change, such as music that would not play.
    if (m_bInitialized && !m_bEndedEarly)
        DisplayUpdate();
}

template <typename T>
void cDbPage<T>::OnCtrlChanged(uint16_t)
{
    // A field edit changes m_Edit, and this puts it back into the list, so that choosing another
    // record does not lose it.
    List().StoreCurrent();
}

// ---- animations

namespace {

template <typename Page>
void ApplySampleRanges(Page& page, int32_t kind, const cEdAnime* stored)
{
    // Limits depend on the sample kind and, for the special bitmaps, on how many records the
    // database list holds right now. SampleRangesFor keeps its numbers small enough for the 16-bit
    // casts below.
    SampleRanges ranges = SampleRangesFor(kind, page.m_pDbSheet->Database().m_BmpCharaExcs.size());
    page.m_cgStart.m_Ctrl.Enable(ranges.startEnabled);
    page.m_cgStart.m_Ctrl.SetRange(0, static_cast<int16_t>(ranges.startMax));
    page.m_cgNumber.m_Ctrl.SetRange(1, static_cast<int16_t>(ranges.numberMax));
    EnableItem(page, kSamplePicker, ranges.pickerEnabled);
    // Narrowing a range can leave a field showing something other than the stored value. The
    // mismatch is only flagged here, and ReshowSample corrects the field on a later frame.
    if (stored && (stored->m_wSampleNo != page.m_cgNumber.m_Ctrl.GetValue() ||
                   stored->m_wSampleStart != page.m_cgStart.m_Ctrl.GetValue()))
        page.m_bReshow = 1;
}

template <typename Page>
void ReshowSample(Page& page, const cEdAnime* stored)
{
    // Does nothing unless ApplySampleRanges has flagged a mismatch. The flag is cleared before the
    // fields are written, so one mismatch leads to one correction.
    if (!page.m_bReshow || !stored)
        return;
    page.m_bReshow = 0;
    // The stored value is shown as near as the current range allows: number 0 in a range of 1 to
    // 119 appears as 1. When a kind with a wider range is chosen again, the stored value can
    // reappear unchanged.
    page.m_cgNumber.m_Ctrl.SetValue(std::clamp<int16_t>(stored->m_wSampleNo, page.m_cgNumber.m_Ctrl.m_Min,
                                                        page.m_cgNumber.m_Ctrl.m_Max));
    page.m_cgStart.m_Ctrl.SetValue(std::clamp<int16_t>(stored->m_wSampleStart, page.m_cgStart.m_Ctrl.m_Min,
                                                       page.m_cgStart.m_Ctrl.m_Max));
}

// Shows the shown sample kind, number and start frame plus `extra` and the player's frame.
template <typename Page>
void DrawAnimeSample(Page& page, int32_t step, int32_t extra)
{
    if (!page.m_bInitialized)
        return;
    cSheetDatabase* sheet = page.m_pDbSheet;
    int32_t frame = page.m_cgStart.m_Ctrl.GetValue() + extra;
    // A non-zero `step` moves the player on, and 0 reads the frame it is at. Redraws caused by an
    // edit pass 0, so typing does not speed the animation up. Until an animation is set, the start
    // frame plus `extra` is drawn alone.
    if (sheet->m_bHasAnime)
        frame += step ? sheet->m_AnimePlayer.Advance() : sheet->m_AnimePlayer.GetFrame();
    int32_t kind = page.m_cgKind.m_Ctrl.GetSelData();
    PaintSample(sheet, page.m_cgSample.m_Ctrl,
                SampleBlits(kind, page.m_cgNumber.m_Ctrl.GetValue(), frame, sheet->Database()));
}

// "一覧": the picker for the shown sample kind; a picked cell becomes the shown number.
template <typename Page>
void PickSampleCell(Page& page)
{
    cCtrl* opener = nullptr;
    // The picker button is looked up so that the picker can be given the control it was opened
    // from; it stays null if the page has no such button.
    for (size_t i = 0; i < page.m_Buttons.size(); ++i)
        if (page.m_Buttons[i].m_Bind.m_nId == kSamplePicker)
            opener = &page.m_Buttons[i].m_Ctrl;
    int16_t cell = page.m_cgNumber.m_Ctrl.GetValue();
    // The cell is written back after IDOK alone, so cancelling keeps the number shown.
    if (SelectGraphicCellByKind(&cell, page.m_cgKind.m_Ctrl.GetSelData(), &page, opener) == IDOK)
        page.m_cgNumber.m_Ctrl.SetValue(cell);
}

// The stored sample number and start frame stay as they are while the fields show them
// clamped to the kind's range (a new animation stores number 0 and shows 1).
template <typename Page>
void KeepStoredSample(Page& page)
{
    page.m_cgNumber.m_Ctrl.m_bKeepStored = 1;
    page.m_cgStart.m_Ctrl.m_bKeepStored = 1;
}

void SetSampleAnime(cSheetDatabase* sheet, const cEdAnime& anime)
{
    // The player belongs to the sheet, so the animation set last replaces the one of any other
    // page.
    sheet->m_AnimePlayer.SetTable(SampleSteps(anime));
    sheet->m_bHasAnime = true;
}

// Runs the pattern dialog over `anime` modally.
int32_t RunPatternDialog(cDialog* parent, cSheetDatabase* sheet, cEdAnime* anime, bool fromSet, int32_t row,
                         cWindowRegistry* registry)
{
    cDlgAnimePattern dialog(parent, registry, anime, sheet, fromSet, row);
    return dialog.DoModal(0);
}

}  // namespace

cPageAnime::cPageAnime(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage(kDbAnime, database.m_Animes, registry, sheet, false)
{
    // The limits given here are starting values. DisplayUpdate replaces them with those of the
    // selected kind before the page is used.
    m_cgKind.m_Bind.Set(kSampleKind, &m_Edit.m_bySampleKind, GraphicKindNames, 0);
    m_cgNumber.m_Bind.Set(kSampleNumber, &m_Edit.m_wSampleNo, 1, 119, 1037, 1);
    m_cgStart.m_Bind.Set(kSampleStart, &m_Edit.m_wSampleStart, 0, 19, 1039, 1);
    m_cgSample.m_Bind.Set(kSamplePicture, 32, 32);
    AddButtons({1226, kSamplePicker});
    KeepStoredSample(*this);
}

void cPageAnime::AttachPage()
{
    AttachCtrl(this, m_cgKind);
    AttachCtrl(this, m_cgNumber);
    AttachCtrl(this, m_cgStart);
    AttachCtrl(this, m_cgSample);
}

bool cPageAnime::PageCommand(uint16_t id, uint16_t code)
{
    if (id == 1226 && code == 0) {
        if (List().GetCurIndex() >= 0) {
            // The registered windows are disabled while the modal dialog runs. The two calls must
            // stay paired around it, with no return between them, or those windows would remain
            // disabled.
            if (m_pWindowRegistry)
                m_pWindowRegistry->EnableAll(0);
            RunPatternDialog(this, m_pDbSheet, &m_Edit, false, -1, m_pWindowRegistry);
            if (m_pWindowRegistry)
                m_pWindowRegistry->EnableAll(1);
        }
        // Reporting the command as handled still leads to DisplayUpdate in OnOwnCommand, which
        // rebuilds the player's table from the edited frames.
        return true;
    }
    // The picker's id counts as handled whatever the code, but only a click opens the picker.
    if (id == kSamplePicker && code == 0)
        PickSampleCell(*this);
    return id == kSamplePicker;
}

void cPageAnime::DisplayUpdate()
{
    int32_t index = List().GetCurIndex();
    // The comparison uses the record in the list, not m_Edit, because the fields can show clamped
    // numbers that differ from what is stored.
    const cEdAnime* stored = index >= 0 ? &m_Work.CheckedAt(index) : nullptr;
    ApplySampleRanges(*this, m_cgKind.m_Ctrl.GetSelData(), stored);
    SetSampleAnime(m_pDbSheet, m_Edit);
    DrawSample(0);
}

void cPageAnime::OnFrame()
{
    int32_t index = List().GetCurIndex();
    // Runs the correction that DisplayUpdate may have flagged. With no selection there is no
    // stored value, and the flag waits.
    ReshowSample(*this, index >= 0 ? &m_Work.CheckedAt(index) : nullptr);
}

void cPageAnime::DrawSample(int32_t step)
{
    DrawAnimeSample(*this, step, 0);
}

cPageAnimeSet::cPageAnimeSet(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage(kDbAnimeSet, database.m_AnimeSets, registry, sheet, false)
{
    m_cgFly.m_Bind.Set(1201, &m_Edit.m_nFlyShift, 0, 999, 1202, 1);
    m_cgInvincible.m_Bind.Set(1199, &m_Edit.m_nInvincibleShift, 0, 999, 1200, 1);
    m_cgBlock.m_Bind.Set(1263, &m_Edit.m_nBlockShift, 0, 999, 1264, 1);
    // Both limits are kAnimeSetCount: a set has a fixed number of animations, and a row's position
    // tells which one it is. DrawSample and the pattern dialog depend on that when they test for
    // the fly rows.
    m_cgAnimes.m_Bind.Set(1160, nullptr, &m_Edit.m_Animes, nullptr, 0,
                          RowOf<cEdAnime>([](const cEdAnime& a) { return AnimeSetAnimeRow(a); }), 0, kAnimeSetCount,
                          kAnimeSetCount, 0, 0, 0);
    m_cgKind.m_Bind.Set(kSampleKind, nullptr, GraphicKindNames, 0);
    m_cgNumber.m_Bind.Set(kSampleNumber, nullptr, 1, 119, 1037, 1);
    m_cgStart.m_Bind.Set(kSampleStart, nullptr, 0, 19, 1039, 1);
    // The three sample values belong to an animation inside the set, so the fields are bound
    // without a target and get the record and the member here. LoadSelected assigns over m_Edit,
    // and a plain pointer to an element of its animation list could dangle after that.
    m_cgKind.m_Ctrl.Locate(&m_Edit, &cEdAnime::m_bySampleKind);
    m_cgNumber.m_Ctrl.Locate(&m_Edit, &cEdAnime::m_wSampleNo);
    m_cgStart.m_Ctrl.Locate(&m_Edit, &cEdAnime::m_wSampleStart);
    m_cgSample.m_Bind.Set(kSamplePicture, 32, 32);
    AddButtons({1067, kSamplePicker});
    KeepStoredSample(*this);
}

void cPageAnimeSet::AttachPage()
{
    AttachCtrl(this, m_cgFly);
    AttachCtrl(this, m_cgInvincible);
    AttachCtrl(this, m_cgBlock);
    AttachCtrl(this, m_cgAnimes);
    AttachCtrl(this, m_cgKind);
    AttachCtrl(this, m_cgNumber);
    AttachCtrl(this, m_cgStart);
    AttachCtrl(this, m_cgSample);
    // Selects the first animation so that the first DisplayUpdate has something to hand to the
    // player.
    m_cgAnimes.m_Ctrl.SetCurSel(0, 0);
}

bool cPageAnimeSet::PageCommand(uint16_t id, uint16_t code)
{
    auto& animes = m_cgAnimes.m_Ctrl;
    if (id == 1160) {
        // A double click is turned into the edit button's click and handled by the block below.
        if (code == LBN_DBLCLK)
            id = 1067, code = 0;
        else
            return true;  // the selection itself is the base's
    }
    if (id == 1067 && code == 0) {
        int32_t d = animes.GetCurIndex();
        // A set with fewer animations than expected is not edited, because the code below reads
        // element 0 and the selected row.
        if (d < 0 || m_Edit.m_Animes.size() < kAnimeSetCount)
            return true;
        cEdAnime& target = m_Edit.m_Animes.CheckedAt(d);
        const cEdAnime& first = m_Edit.m_Animes[0];
        // The set shows one sample choice, kept in its first animation. It is copied to the
        // animation being edited because the pattern dialog draws with the values of the animation
        // it is given.
        target.m_bySampleKind = first.m_bySampleKind;
        target.m_wSampleNo = first.m_wSampleNo;
        target.m_wSampleStart = first.m_wSampleStart;
        // Installed again for each edit, since it captures the address of the animation selected
        // at this moment. The frame list of a set is edited with fromSet true, which locks the
        // command box and lets the dialog add the fly shift.
        animes.SetEditorFactory([this, &target](const cListEditorArgs& args) -> cDialog* {
            return new cDlgAnimePattern(args.m_pParent, args.m_pRegistry, &target, m_pDbSheet, true,
                                        m_cgAnimes.m_Ctrl.GetCurIndex());
        });
        cDialog* holder = nullptr;
        if (animes.EditCurrent(&holder, IDD_ANIME_PATTERN, nullptr, 0, 0)) {
            // The row text contains the number of frames, so the rows are rebuilt before the
            // record is stored.
            animes.Fill();
            List().StoreCurrent();
        }
        return true;
    }
    if (id == kSamplePicker && code == 0)
        PickSampleCell(*this);
    return id == kSamplePicker;
}

void cPageAnimeSet::DisplayUpdate()
{
    int32_t index = List().GetCurIndex();
    const cEdAnime* stored = nullptr;
    // The first animation stands for the set's stored sample values. A set without animations
    // passes null, and then no mismatch is looked for.
    if (index >= 0 && !m_Work.CheckedAt(index).m_Animes.empty())
        stored = &m_Work.CheckedAt(index).m_Animes[0];
    ApplySampleRanges(*this, m_cgKind.m_Ctrl.GetSelData(), stored);
    int32_t d = m_cgAnimes.m_Ctrl.GetCurIndex();
    // The row may lie outside the record just loaded, so it is checked before use; if it does, the
    // player keeps its previous table.
    if (d >= 0 && static_cast<size_t>(d) < m_Edit.m_Animes.size())
        SetSampleAnime(m_pDbSheet, m_Edit.m_Animes[static_cast<size_t>(d)]);
    DrawSample(0);
}

void cPageAnimeSet::OnFrame()
{
    int32_t index = List().GetCurIndex();
    if (index >= 0 && !m_Work.CheckedAt(index).m_Animes.empty())
        ReshowSample(*this, &m_Work.CheckedAt(index).m_Animes[0]);
}

void cPageAnimeSet::DrawSample(int32_t step)
{
    int32_t d = m_cgAnimes.m_Ctrl.GetCurIndex();
    // The two flying rows are drawn with the fly shift added to the frame. It is read from the
    // field, so the sample follows a value that has just been typed.
    DrawAnimeSample(*this, step, d == kAnimeSetFly || d == kAnimeSetFlyMove ? m_cgFly.m_Ctrl.GetValue() : 0);
}

// ---- the pattern dialog

cDlgAnimePattern::cDlgAnimePattern(cDialog* parent, cWindowRegistry* registry, cEdAnime* anime,
                                   cSheetDatabase* sheet, bool fromSet, int32_t setRow)
    : cBoundDialog((RegisterDatabaseTemplates(), IDD_ANIME_PATTERN), parent, 1, registry), m_pAnime(anime),
      m_pDbSheet(sheet), m_bFromSet(fromSet), m_nSetRow(setRow)
{
    // The dialog needs at least one row to edit. The default frame goes into the caller's
    // animation itself, before the working copy is taken from it.
    if (m_pAnime->m_Frames.empty())
        m_pAnime->m_Frames.push_back(cEdAnimeFrame());
    m_Work = m_pAnime->m_Frames;
    // Same three levels as on a page: the animation's frames, the dialog's working copy of them,
    // and the one frame the fields are bound to.
    m_cgFrames.m_Bind.Set(1206, &m_pAnime->m_Frames, &m_Work, &m_Edit, 1,
                          RowOf<cEdAnimeFrame>([](const cEdAnimeFrame& f) { return AnimeFrameRow(f); }), 0, 1, 99, 0,
                          1, 0);
    m_cgCommand.m_Bind.Set(1201, &m_Edit.m_bCommand);
    m_cgPattern.m_Bind.Set(1202, &m_Edit.m_nFrame, 0, 299, 1203, 1);
    m_cgTime.m_Bind.Set(1204, &m_Edit.m_nTime, 1, 9999, 1205, 1);
    m_cgSample.m_Bind.Set(kSamplePicture, 32, 32);
}

void cDlgAnimePattern::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    RegisterListResources();
    AttachCtrl(this, m_cgFrames);
    AttachCtrl(this, m_cgPattern);
    AttachCtrl(this, m_cgTime);
    AttachCtrl(this, m_cgCommand);
    AttachCtrl(this, m_cgSample);
    m_cgFrames.m_Ctrl.SetupCommands(108, 115, 1, 1);
    ConnectPopup(m_cgFrames.m_Ctrl);
    m_cgFrames.m_Ctrl.SetCurSel(0, 1);
    // Within a set the command flag of a frame cannot be changed, so its box is disabled.
    if (m_bFromSet)
        m_cgCommand.m_Ctrl.Enable(0);
    DataToControls();
    // DrawSample returns while this flag is clear, so it has to be set before the first drawing
    // below.
    m_bInitialized = 1;
    DrawSample();
}

void cDlgAnimePattern::OnOwnCommand(WPARAM wParam, LPARAM)
{
    uint16_t id = static_cast<uint16_t>(LoWord(wParam));
    uint16_t code = static_cast<uint16_t>(HiWord(wParam));
    cCtrlList<cEdAnimeFrame>& list = m_cgFrames.m_Ctrl;
    // OK and Cancel are dealt with first, and nothing may touch the dialog's controls after it has
    // been closed.
    if (CloseOnButton(*this, wParam))
        return;
    // The code and id are tested before InsertNew or Delete is called, so each runs for its own
    // button alone. If the list refuses the change, the later branches get the command and find no
    // match.
    if ((id == 1066 && code == 0 && list.InsertNew()) || (id == 1067 && code == 0 && list.Delete(-1, 0)))
        OnControlChanged(&list);
    else if (id == 1206 && code == LBN_SELCHANGE)
        OnControlChanged(&list);
    else if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam))
        list.Fill();
}

void cDlgAnimePattern::OnCtrlChanged(uint16_t)
{
    m_cgFrames.m_Ctrl.StoreCurrent();
    DrawSample();
}

LRESULT cDlgAnimePattern::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // Commands from the pattern field redraw the sample after the base has processed them, so that
    // the picture keeps up with typing and with the spin button.
    if (message == WM_COMMAND && LoWord(wParam) == 1202)
        DrawSample();
    return CloseOnRequest(*this, message, result);
}

void cDlgAnimePattern::DrawSample()
{
    if (!m_bInitialized || !m_pDbSheet)
        return;
    // The frame is the animation's start frame plus the pattern in the field: start 10 and pattern
    // 3 draw frame 13, before any fly shift.
    int32_t frame = m_pAnime->m_wSampleStart + m_cgPattern.m_Ctrl.GetValue();
    // Matches cPageAnimeSet::DrawSample, so both samples show the same picture for a flying row.
    // If the sheet has no such page, the cast gives null and no shift is added.
    if (m_bFromSet && (m_nSetRow == kAnimeSetFly || m_nSetRow == kAnimeSetFlyMove))
        if (auto* set = dynamic_cast<cPageAnimeSet*>(m_pDbSheet->Page(kDbAnimeSet)))
            frame += set->ShownFlyShift();
    PaintSample(m_pDbSheet, m_cgSample.m_Ctrl,
                SampleBlits(m_pAnime->m_bySampleKind, m_pAnime->m_wSampleNo, frame, m_pDbSheet->Database()));
}

// ---- effects

cPageEffect::cPageEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage(kDbEffect, database.m_Effects, registry, sheet, true)
{
    m_cgWidth.m_Bind.Set(11210, &m_Edit.m_nWidth, 1, 640, 11212, 1);
    m_cgHeight.m_Bind.Set(11211, &m_Edit.m_nHeight, 1, 480, 11166, 1);
    m_cgEnlarge.m_Bind.Set(1225, &m_Edit.m_bEnlarge);
    m_cgFrames.m_Bind.Set(1206, nullptr, &m_Edit.m_Frames, nullptr, 1,
                          RowOf<cEdEffectFrame>([](const cEdEffectFrame& f) { return EffectFrameRow(f); }), 0, 1, 99,
                          0, 1, 0);
    AddButtons({1227, 1228, 1229});
}

void cPageEffect::AttachPage()
{
    AttachCtrl(this, m_cgWidth);
    AttachCtrl(this, m_cgHeight);
    AttachCtrl(this, m_cgEnlarge);
    AttachCtrl(this, m_cgFrames);
    cCtrlList<cEdEffectFrame>& frames = m_cgFrames.m_Ctrl;
    frames.SetupCommands(108, 115, 1, 1);
    ConnectPopup(frames);
    // The factory looks up the current row at the moment the editor opens, so installing it once
    // serves later selections too. It captures the list by reference, which is valid because the
    // list is a member of the page that owns the factory.
    frames.SetEditorFactory([&frames](const cListEditorArgs& args) -> cDialog* {
        return new cDlgEffectFrame(args.m_pParent, args.m_pRegistry, &frames.m_pWork->CheckedAt(frames.GetCurIndex()));
    });
}

bool cPageEffect::PageCommand(uint16_t id, uint16_t code)
{
    // Returns false for ids that belong to neither list, which lets the common page handle its own
    // buttons.
    return InnerListButtons(m_cgFrames.m_Ctrl, {1227, 1228, 1229, 1206, IDD_EFFECT_FRAME}, id, code);
}

// The comma expression registers the dialog templates before the base class receives the id. The
// other dialogs and the pages start the same way, so whichever is built first finds its template.
cDlgEffectFrame::cDlgEffectFrame(cDialog* parent, cWindowRegistry* registry, cEdEffectFrame* frame)
    : cBoundDialog((RegisterDatabaseTemplates(), IDD_EFFECT_FRAME), parent, 1, registry)
{
    // The fields are bound straight to the caller's frame. Live read-back is off so that typed
    // values reach it through the OK button's ControlsToData, and Cancel leaves it as it was.
    m_bLiveReadBack = 0;
    m_cgFrame.m_Bind.Set(1202, &frame->m_nFrame, 0, 640, 1203, 1);
    m_cgTime.m_Bind.Set(1204, &frame->m_nTime, 0, 999, 1205, 1);
}

void cDlgEffectFrame::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgFrame);
    AttachCtrl(this, m_cgTime);
    DataToControls();
    m_bInitialized = 1;
}

void cDlgEffectFrame::OnOwnCommand(WPARAM wParam, LPARAM)
{
    CloseOnButton(*this, wParam);
}

LRESULT cDlgEffectFrame::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return CloseOnRequest(*this, message, cBoundDialog::DialogProc(window, message, wParam, lParam));
}

// ---- character and screen effects

template <typename T>
cPageKindEffect<T>::cPageKindEffect(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry,
                                    cSheetDatabase* sheet, const char* const* kindNames,
                                    EffectKindView (*viewOf)(int32_t))
    : cDbPage<T>(page, list, registry, sheet, false), m_pfnViewOf(viewOf)
{
    // Members of the base are reached through `this->` because the base depends on T, and an
    // unqualified name would not be looked up in it.
    m_cgKind.m_Bind.Set(1040, &this->m_Edit.m_nKind, kindNames, 1);
    for (int p = 0; p < kEffectParamCount; ++p)
        m_cgParams[p].m_Bind.Set(kParamIds[p], &this->m_Edit.m_nParams[p], 0, 9999, kParamSpins[p], 1);
}

template <typename T>
void cPageKindEffect<T>::AttachPage()
{
    AttachCtrl(this, m_cgKind);
    for (auto& param : m_cgParams)
        AttachCtrl(this, param);
}

template <typename T>
void cPageKindEffect<T>::WidenRanges()
{
    // Done before another record is loaded: its values must not be held to the limits of the kind
    // shown before. ApplyKind narrows the ranges again once the values are in place.
    for (auto& param : m_cgParams)
        param.m_Ctrl.SetRange(-9999, 9999);
}

template <typename T>
void cPageKindEffect<T>::ApplyKind(bool ranges, bool reset)
{
    // A kind outside the table comes back as kind 0, with empty labels, so the loop below disables
    // its fields.
    EffectKindView view = m_pfnViewOf(m_cgKind.m_Ctrl.GetSelData());
    SetLabel(*this, 1455, view.note);
    for (int p = 0; p < kEffectParamCount; ++p) {
        const ParamDescriptor& desc = view.params[p];
        cCtrlEditVal<int32_t>& field = m_cgParams[p].m_Ctrl;
        SetLabel(*this, kParamLabels[p], desc.label);
        // An empty label marks a parameter that this kind does not use.
        field.Enable(desc.label[0] != '\0');
        if (ranges) {
            field.SetRange(desc.minimum, desc.maximum);
            // After the range changes, the value is brought inside it: 500 under a kind with the
            // limits 0 to 100 becomes 100.
            field.SetValue(std::clamp<int32_t>(field.GetValue(), desc.minimum, desc.maximum));
        }
    }
    ShowColourSample(view.colourSample);
    // Defaults are written when the user changes the kind, not when another record is loaded: a
    // reload passes reset false, so stored parameters survive. Choosing the same kind again also
    // keeps them. This follows the range loop, so that the defaults meet the new limits.
    if (reset && m_nShownKind >= 0 && m_nShownKind != view.kind)
        for (int p = 0; p < kEffectParamCount; ++p)
            m_cgParams[p].m_Ctrl.SetValue(view.params[p].defaultValue);
    // Recorded on a reload as well, so that the next change of kind is compared with the record
    // now shown.
    m_nShownKind = view.kind;
}

template <typename T>
void cPageKindEffect<T>::ReloadCurrent()
{
    // The order matters: widen the ranges, let the list load the record, show it in the fields,
    // then apply the limits of its kind. Applying them earlier would clamp the new values to the
    // old kind.
    WidenRanges();
    this->List().OnSelChange();
    this->OnControlChanged(&this->List());
    if (this->m_bInitialized)
        ApplyKind(true, false);
}

template <typename T>
void cPageKindEffect<T>::AfterListChange()
{
    ReloadCurrent();
}

template <typename T>
bool cPageKindEffect<T>::PageCommand(uint16_t id, uint16_t code)
{
    // A selection change is taken over from the common page, whose plain reload would leave the
    // previous kind's ranges and labels in place.
    if (id == this->List().m_wId && code == LBN_SELCHANGE) {
        ReloadCurrent();
        return true;
    }
    // Notifications of the kind box are handled here. Before initialisation is finished they are
    // consumed without effect, because the parameter fields are not ready yet.
    if (id == 1040) {
        if (this->m_bInitialized)
            ApplyKind(true, true);
        return true;
    }
    return false;
}

template <typename T>
void cPageKindEffect<T>::OnInitDialog()
{
    cDbPage<T>::OnInitDialog();
    // The note can be longer than its label is wide. The cast gives null if the control is not a
    // QLabel, and then the step is skipped.
    if (auto* note = qobject_cast<QLabel*>(GetDlgItem(this->m_hWnd, 1455)))
        note->setWordWrap(true);
    // Comes after the common initialisation, which has put the first record into the controls, so
    // the kind read here is that record's.
    ApplyKind(true, true);
}

cPageCharaEffect::cPageCharaEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cPageKindEffect(kDbCharaEffect, database.m_CharaEffects, registry, sheet, CharaEffectKindNames,
                      CharaEffectKindView)
{
    m_cgColour.m_Bind.Set(1185, 32, 32);
}

void cPageCharaEffect::AttachPage()
{
    // The kind box and parameters of the shared class must be attached too, so the override calls
    // it before adding its own picture.
    cPageKindEffect::AttachPage();
    AttachCtrl(this, m_cgColour);
}

void cPageCharaEffect::ShowColourSample(bool show)
{
    // Shown before drawing, because DrawColourSample gives up when the picture is not visible.
    ShowItem(*this, 1185, show);
    if (show)
        DrawColourSample();
}

void cPageCharaEffect::DrawColourSample()
{
    cCtrlPicture& picture = m_cgColour.m_Ctrl;
    if (!m_bInitialized || !picture.m_hWnd || picture.m_bmpBack.IsEmpty() || !IsWindowVisible(picture.m_hWnd))
        return;
    // The fourth parameter is the palette index. ColourSampleIndex keeps it within the table even
    // while an out-of-range number is being typed.
    uint32_t colour = EditorColourTables().editor[static_cast<size_t>(ColourSampleIndex(m_cgParams[3].m_Ctrl.GetValue()))];
    // The three bytes are passed lowest first: 0x332211 fills with 0x11, 0x22, 0x33.
    picture.m_bmpBack.Fill(static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                           static_cast<uint8_t>(colour >> 16));
    picture.Present();
}

cPageScrEffect::cPageScrEffect(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cPageKindEffect(kDbScrEffect, database.m_ScrEffects, registry, sheet, ScrEffectKindNames, ScrEffectKindView)
{
}

// ---- sword types and special bitmaps

cPageSwordType::cPageSwordType(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage(kDbSwordType, database.m_SwordTypes, registry, sheet, true)
{
    // the name follows the left-facing bitmap, which takes the path's place
    m_cgPath.m_Bind.Set(1208, &m_Edit.m_strBmpLeft, kDbPathBytes, 0);
    m_cgRight.m_Bind.Set(1210, &m_Edit.m_strBmpRight, kDbPathBytes, 0);
    m_cgPositions.m_Bind.Set(1215, nullptr, &m_Edit.m_Positions, nullptr, 1,
                             RowOf<cEdSwordPos>([](const cEdSwordPos& p) { return SwordPosRow(p); }), 0, 1, 99, 0, 1,
                             0);
    // The common page added a browse button under IDC_DB_BROWSE. It is given this page's id 1209
    // in place, so its click goes to PageCommand below and there is no second button to attach.
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i].m_Bind.m_nId == IDC_DB_BROWSE)
            m_Buttons[i].m_Bind.Set(1209);
    AddButtons({1211, 1212, 1213, 1214});
}

void cPageSwordType::AttachPage()
{
    AttachCtrl(this, m_cgRight);
    AttachCtrl(this, m_cgPositions);
    auto& positions = m_cgPositions.m_Ctrl;
    positions.SetupCommands(108, 115, 1, 1);
    ConnectPopup(positions);
    // As on the effect page, the current position is looked up when the editor opens, not when the
    // factory is installed.
    positions.SetEditorFactory([&positions](const cListEditorArgs& args) -> cDialog* {
        return new cDlgSwordPos(args.m_pParent, args.m_pRegistry, &positions.m_pWork->CheckedAt(positions.GetCurIndex()));
    });
}

bool cPageSwordType::PageCommand(uint16_t id, uint16_t code)
{
    if ((id == 1209 || id == 1211) && code == 0) {
        // Both buttons share one file choice and differ in the field they fill. The one for the
        // left-facing bitmap is also the path that a derived name comes from.
        BrowseInto(id == 1209 ? m_cgPath : m_cgRight);
        return true;
    }
    return InnerListButtons(m_cgPositions.m_Ctrl, {1214, 1212, 1213, 1215, IDD_SWORD_POS}, id, code);
}

cDlgSwordPos::cDlgSwordPos(cDialog* parent, cWindowRegistry* registry, cEdSwordPos* position)
    : cBoundDialog((RegisterDatabaseTemplates(), IDD_SWORD_POS), parent, 1, registry)
{
    // As in the effect frame dialog, the fields point into the caller's record, and OK is what
    // writes them.
    m_bLiveReadBack = 0;
    m_cgDirection.m_Bind.Set(1128, &position->m_nDirection, SwordDirectionNames, 0);
    struct Field {
        uint16_t id, spin;
        int32_t* value;
        int32_t minimum, maximum;
    };
    // One row per number field: its id, its spin button, the value it edits and the limits. A new
    // field needs a row here, and the resize and the loop below follow the table's length.
    const Field fields[] = {
        {1040, 1045, &position->m_nOffsetX, -320, 320},  {1048, 1049, &position->m_nOffsetY, -240, 240},
        {11210, 11212, &position->m_nSrcWidth, 0, 640}, {11211, 11166, &position->m_nSrcHeight, 0, 480},
        {1216, 1217, &position->m_nSrcX, 0, 639},       {1218, 1219, &position->m_nSrcY, 0, 479},
        {1113, 1114, &position->m_nTime, 0, 999},
    };
    m_Values.resize(std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i)
        m_Values[i].m_Bind.Set(fields[i].id, fields[i].value, fields[i].minimum, fields[i].maximum, fields[i].spin, 1);
    m_cgMirrorX.m_Bind.Set(1053, &position->m_bMirrorX);
    m_cgMirrorY.m_Bind.Set(1055, &position->m_bMirrorY);
}

void cDlgSwordPos::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrls(this, m_Values);
    AttachCtrl(this, m_cgMirrorX);
    AttachCtrl(this, m_cgMirrorY);
    AttachCtrl(this, m_cgDirection);
    DataToControls();
    m_bInitialized = 1;
}

void cDlgSwordPos::OnOwnCommand(WPARAM wParam, LPARAM)
{
    CloseOnButton(*this, wParam);
}

LRESULT cDlgSwordPos::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return CloseOnRequest(*this, message, cBoundDialog::DialogProc(window, message, wParam, lParam));
}

cPageBmpCharaExc::cPageBmpCharaExc(cDatabase& database, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage(kDbBmpCharaExc, database.m_BmpCharaExcs, registry, sheet, true)
{
    m_cgGiant.m_Bind.Set(14391, &m_Edit.m_bGiant);
    m_cgSize.m_Bind.Set(1266, &m_Edit.m_nGiantSize, GiantSizeNames, 2);
}

void cPageBmpCharaExc::AttachPage()
{
    AttachCtrl(this, m_cgGiant);
    AttachCtrl(this, m_cgSize);
}

void cPageBmpCharaExc::DisplayUpdate()
{
    // Runs after each command on the page, so ticking the follow box or browsing to another file
    // updates the name at once.
    UpdateNameFromPath();
    // The size applies to giant bitmaps, so its box can be used only while that flag is ticked.
    m_cgSize.m_Ctrl.Enable(m_cgGiant.m_Ctrl.GetCheck() != 0);
}

// ---- pictures, sounds and music

template <typename T>
cPageMedia<T>::cPageMedia(int32_t page, CheckedVector<T>& list, cWindowRegistry* registry, cSheetDatabase* sheet)
    : cDbPage<T>(page, list, registry, sheet, true)
{
    // Pictures have nothing to play. PageCommand makes the same test, so the two have to agree.
    if (page != kDbPicture)
        this->AddButtons({IDC_DB_PLAY});
}

// The name, path and follow box of the common page are enough here; the function is empty because
// there is nothing to add.
template <typename T>
void cPageMedia<T>::AttachPage()
{
}

template <typename T>
bool cPageMedia<T>::PageCommand(uint16_t id, uint16_t code)
{
    if (id != IDC_DB_PLAY || code != 0 || this->m_nPage == kDbPicture)
        return false;
    std::string path = this->m_Edit.m_strFileName;
    // An empty path is accepted silently: the command counts as handled, and no failure box
    // appears.
    if (path.empty())
        return true;
    cSheetDatabase* sheet = this->m_pDbSheet;
    bool played = false;
    if (this->m_nPage == kDbSound) {
        MciSoundSet* sounds = sheet->Sounds();
        // The player is handed a char array instead of the string. std::string::copy writes no
        // terminator, so the buffer is zeroed first and at most kMaxPath - 1 bytes are copied.
        char name[kMaxPath + 8] = {};
        path.copy(name, kMaxPath - 1);
        // Without a sound set, `played` stays false and the failure box is shown. A sheet without
        // a music manager ends the same way.
        played = sounds && MciPlayFile(MciNotify(), *sounds, 0, name, 0);
    } else if (cBgmManager* music = sheet->Music()) {
        // Play is attempted only if the file could be set, so a failed load does not start
        // whatever was set before.
        played = music->SetFile(0, path.c_str()) && music->Play(0, 0, 1, 1);
    }
    if (!played) {
        ErrMesBoxToF(this->m_hWnd, "%s", kDbPlayFailed);
        // Music that cannot be played ends the command: the sheet is not told of a change.
        this->m_bEndedEarly = this->m_nPage == kDbBgm;
    }
    return true;
}

// The template members are defined in this source file, so other sources can link to them only for
// the types instantiated here. A new record type needs its own line.
template class cDbPage<cEdAnimeSet>;
template class cDbPage<cEdAnime>;
template class cDbPage<cEdBmpCharaExc>;
template class cDbPage<cEdSwordType>;
template class cDbPage<cEdEffect>;
template class cDbPage<cEdCharaEffect>;
template class cDbPage<cEdScrEffect>;
template class cPageKindEffect<cEdCharaEffect>;
template class cPageKindEffect<cEdScrEffect>;
template class cPageMedia<cEdPicture>;
template class cPageMedia<cEdSound>;
template class cPageMedia<cEdBgm>;
