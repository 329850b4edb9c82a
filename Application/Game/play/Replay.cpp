/*
 * Records the input of a game as run lengths, plays it back, and saves and loads it as a file
 * together with the stage and the save data it started from. Record and Play each handle one frame
 * of directions and buttons. For files, the game side sends a window request and waits in
 * WaitForWindow; OnSaveReplay or OnOpenReplay then shows the dialog, does the file work, stores
 * m_bResult and sets m_bDone to end the wait. The parts of a file have a fixed order, which
 * WriteReplayFile and LoadReplayFile must share: stage, replay, save data.
 */
#include "play/Replay.h"

#include "app/WindowRequests.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "framework/FileDialog.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/Thread.h"
#include "input/InputBackend.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t kSoundDecide = 1;
constexpr int32_t kSoundEmptyReplay = 3;
// Counted in calls of CheckReplaySaveKeys, not in milliseconds.
constexpr int32_t kErrorSoundPause = 60;
// "%s の読み込みに失敗！"
const char kReplayUnreadable[] = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I";

// Reads a count and then the elements as raw memory, the mirror of WriteValues. T must therefore
// be a plain value type of fixed size.
template <typename T>
void ReadValues(CheckedVector<T>& list, DataFile& file)
{
    const int32_t count = file.ReadCount(sizeof(T));
    list.assign(static_cast<size_t>(count), T{});
    if (count > 0)
        file.Read(list.data(), list.size() * sizeof(T));
}

template <typename T>
void WriteValues(const CheckedVector<T>& list, DataFile& file)
{
    file.WriteInt32(static_cast<int32_t>(list.size()));
    if (!list.empty())
        file.Write(list.data(), list.size() * sizeof(T));
}

// A frame's state extends the last run when it is the same, else starts a run.
void AppendRun(CheckedVector<uint16_t>& states, CheckedVector<int32_t>& lengths, uint16_t state)
{
    // Frames of 4, 4, 4, 0 become states {4, 0} with lengths {3, 1}. A run that has reached
    // INT32_MAX is not extended; a second run with the same state follows it, so the length cannot
    // overflow.
    if (!states.empty() && !lengths.empty() && states.back() == state && lengths.back() < INT32_MAX) {
        ++lengths.back();
        return;
    }
    states.push_back(state);
    lengths.push_back(1);
}

// The state of the run at `index`; the frame counter moves to the next run at its end.
uint16_t NextOfRun(const CheckedVector<uint16_t>& states, const CheckedVector<int32_t>& lengths, int32_t& index,
                   int32_t& frames)
{
    // Taken before the index moves, so the last frame of a run still gets that run's state. With
    // lengths {3, 1}, the third call returns the first state and sets index 1, frames 0. A stored
    // length of 0 plays as one frame.
    const uint16_t state = states.CheckedAt(index);
    if (++frames >= lengths.CheckedAt(index)) {
        frames = 0;
        ++index;
    }
    return state;
}

} // namespace

// ---------------------------------------------------------------- cReplayData

cReplayData::cReplayData()
{
    ShareFieldTables(nDataVersion);
}

// The playback position is not taken over from the other object.
cReplayData::cReplayData(const cReplayData& other)
    : DataRecord(other), m_nRandSeed(other.m_nRandSeed), m_DirStates(other.m_DirStates),
      m_ButtonStates(other.m_ButtonStates), m_DirLengths(other.m_DirLengths), m_ButtonLengths(other.m_ButtonLengths)
{
    ShareFieldTables(nDataVersion);
}

// Copies the seed and the runs but leaves this object's playback position alone; a caller who
// wants to play from the start calls Clear first.
cReplayData& cReplayData::operator=(const cReplayData& other)
{
    if (this == &other)
        return *this;
    m_nRandSeed = other.m_nRandSeed;
    m_DirStates = other.m_DirStates;
    m_ButtonStates = other.m_ButtonStates;
    m_DirLengths = other.m_DirLengths;
    m_ButtonLengths = other.m_ButtonLengths;
    return *this;
}

// Enters the address of this object's own seed. The four run lists are not fields; Load and Save
// handle them by hand after the base class part.
void cReplayData::RegisterFields(int32_t)
{
    ClearFields();
    AddField(&m_nRandSeed);
}

void cReplayData::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadValues(m_DirStates, file);
    ReadValues(m_ButtonStates, file);
    ReadValues(m_DirLengths, file);
    ReadValues(m_ButtonLengths, file);
    // Play checks its indices against the states and then uses them on the lengths too, so both
    // lists must be equally long. Three direction states with two lengths make the file fail here.
    if (!file.Failed() &&
        (m_DirStates.size() != m_DirLengths.size() || m_ButtonStates.size() != m_ButtonLengths.size()))
        file.Fail(FormatString("the replay has %d direction and %d button runs but %d and %d run lengths",
                               static_cast<int>(m_DirStates.size()), static_cast<int>(m_ButtonStates.size()),
                               static_cast<int>(m_DirLengths.size()), static_cast<int>(m_ButtonLengths.size())));
}

void cReplayData::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteValues(m_DirStates, file);
    WriteValues(m_ButtonStates, file);
    WriteValues(m_DirLengths, file);
    WriteValues(m_ButtonLengths, file);
}

// Adds one frame to both lists, so the direction runs and the button runs cover the same number of
// frames.
void cReplayData::Record(const cInputDev& device)
{
    AppendRun(m_DirStates, m_DirLengths, device.m_wDirections);
    AppendRun(m_ButtonStates, m_ButtonLengths, device.m_wButtons);
}

// Returns 1 when either list has run out and then leaves the device as it was; both are tested
// before either moves on, so they stay in step. Returns 0 after giving out one frame.
int cReplayData::Play(cInputDev& device)
{
    if (m_nDirIndex < 0 || m_nButtonIndex < 0 || static_cast<size_t>(m_nDirIndex) >= m_DirStates.size() ||
        static_cast<size_t>(m_nButtonIndex) >= m_ButtonStates.size())
        return 1;
    device.m_wDirections = NextOfRun(m_DirStates, m_DirLengths, m_nDirIndex, m_nDirFrames);
    device.m_wButtons = NextOfRun(m_ButtonStates, m_ButtonLengths, m_nButtonIndex, m_nButtonFrames);
    return 0;
}

// Empties the runs and rewinds playback, but keeps the random seed.
void cReplayData::Clear()
{
    m_DirStates.clear();
    m_ButtonStates.clear();
    m_DirLengths.clear();
    m_ButtonLengths.clear();
    m_nDirIndex = m_nButtonIndex = 0;
    m_nDirFrames = m_nButtonFrames = 0;
}

// ---------------------------------------------------------------- files

int WriteReplayFile(cReplayData& replay, const char* path, cStage& runningStage, cStage& loadedStage,
                    cSaveData& startSave)
{
    const ChosenByUser chosen;  // the file dialog's answer
    DataFile* file = OpenDataFileForWrite(path);
    if (!file)
        return 0;
    runningStage.SaveWithSettingsOf(*file, loadedStage);
    replay.Save(*file);
    startSave.Save(*file);
    return CloseDataFile(file);
}

// Reads everything into local objects and changes the caller's only after the file has closed
// without error, so a bad file leaves the current game data as it was. Returns 1 on success.
int LoadReplayFile(cReplayData& replay, const char* path, cStage& stage, cStage& stageCopy, cSaveData& save)
{
    DataFile* file = OpenDataFileForRead(path);
    if (!file)
        return 0;
    // Kept right after opening, since nFileVersion is a global and the value is needed again after
    // the file is closed.
    const int32_t version = nFileVersion;
    cStage loadedStage(stage.Form());
    loadedStage.Load(*file);
    cReplayData loadedReplay;
    if (!file->Failed())
        loadedReplay.Load(*file);
    // Begins as a copy of the caller's save data. Files up to kLastReplayVersionWithoutSave hold
    // none, and for them the caller's save stays unchanged.
    cSaveData loadedSave(save);
    if (!file->Failed() && version > kLastReplayVersionWithoutSave)
        loadedSave.Load(*file);
    if (!CloseDataFile(file))
        return 0;
    // Must be made before the move on the next line, which gives up the contents of loadedStage.
    cStage copy(loadedStage);
    stage.TakeLoaded(std::move(loadedStage));
    stageCopy.TakeLoaded(std::move(copy));
    // Rewinds playback, which the assignment that follows does not do.
    replay.Clear();
    replay = loadedReplay;
    if (version > kLastReplayVersionWithoutSave)
        save = loadedSave;
    return 1;
}

// ---------------------------------------------------------------- dialogs

std::string ReplayExtension()
{
    return FormatString("vekr_%d", nDataVersion);
}

// Tries base_00 to base_08, then base_10 and so on, and takes the first name not yet in the replay
// folder. An empty stage path gives an empty proposal.
std::string ProposeReplayName(const std::string& stagePath)
{
    if (stagePath.empty())
        return std::string();
    const std::string extension = ReplayExtension();
    std::string base = stagePath;
    StripDirectory(base);
    RemoveExtension(base);
    // The folder is added for the existence test and taken off again at the end, so the result is
    // a bare file name.
    base = kReplayFolder + base;
    std::string name;
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            name = FormatString("%s_%d%d.%s", base.c_str(), i, j, extension.c_str());
            if (!PathExists(name)) {
                // break leaves just the inner loop; setting i past its limit ends the outer one
                // too.
                i = 9;
                break;
            }
        }
    }
    StripDirectory(name);
    return name;
}

namespace {

// "Description\0pattern\0\0"
std::string ReplayFilter(const std::string& pattern)
{
    std::string filter = FormatString("ReplayFile ( %s )", pattern.c_str());
    // The zero bytes are added one by one because they are part of the filter; a std::string keeps
    // them, and the dialog reads on to the double zero at the end.
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
    filter.push_back('\0');
    return filter;
}

} // namespace

// Asks for the name and writes no file. fileName changes only when the dialog is confirmed.
int SaveReplayFile(std::string& fileName, const std::string& stagePath, int32_t english)
{
    const std::string extension = ReplayExtension();
    std::string name = ProposeReplayName(stagePath);
    const std::string filter = ReplayFilter("*." + extension);
    // リプレイファイルの保存
    const char* title = english ? "Save replay file"
                                : "\x83\x8A\x83\x76\x83\x8C\x83\x43\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x95\xDB\x91\xB6";
    if (!SaveFileDialog(nullptr, name, kReplayFolder, title, filter.c_str(), extension.c_str(), 1))
        return 0;
    fileName = name;
    return 1;
}

// ---------------------------------------------------------------- requests

cReplayRequests::cReplayRequests(IWindowRequests& window, const ReplayObjects& objects)
    : m_Window(window), m_Objects(objects)
{
}

void cReplayRequests::WaitForWindow(uint32_t message, int32_t wParam)
{
    // Cleared before the request goes out; cleared afterwards, it could wipe out a quick answer
    // and the loop would wait for ever.
    m_bDone = 0;
    m_Window.SendRequest(message, static_cast<WPARAM>(wParam), 0);
    // A pause point, so that a closing program can still end the game thread here.
    while (!m_bDone) {
        cThread::PausePoint();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// F1 saves buffer 0 and F2 buffer 1, with F1 first if both are down. Returns 1 once a request has
// been answered, even if the user cancelled or the file could not be written.
int cReplayRequests::CheckReplaySaveKeys(int32_t gameMode, int32_t replayKeysEnabled)
{
    if (gameMode == kGameModeReplay || !replayKeysEnabled)
        return 0;
    // Counts down on each call that gets this far, key or no key. With a key held on an empty
    // buffer the sound comes at once and then on every 60th call.
    if (m_nErrorSoundWait > 0)
        --m_nErrorSoundWait;
    int32_t buffer;
    // The high bit of GetAsyncKeyState says that the key is down now.
    if (GetAsyncKeyState(VK_KEY_F1) & 0x8000)
        buffer = 0;
    else if (GetAsyncKeyState(VK_KEY_F2) & 0x8000)
        buffer = 1;
    else
        return 0;
    if (m_Objects.buffers[buffer]->m_DirStates.empty()) {
        if (m_nErrorSoundWait <= 0) {
            RequestSound(m_Window, kSoundEmptyReplay);
            m_nErrorSoundWait = kErrorSoundPause;
        }
        return 0;
    }
    RequestSound(m_Window, kSoundDecide);
    WaitForWindow(WM_GAME_SAVE_REPLAY, buffer);
    return 1;
}

bool cReplayRequests::AskOpenReplay()
{
    WaitForWindow(WM_GAME_OPEN_REPLAY, 0);
    // Holds this request's answer only after the wait, as the handler stores it before m_bDone.
    return m_bResult != 0;
}

void cReplayRequests::OnSaveReplay(int32_t buffer)
{
    // Turns any non-zero value into 1, because it is used as an index. The replay and its starting
    // save data share the index and belong together.
    buffer = buffer ? 1 : 0;
    std::string name;
    // Set first, so that a cancelled dialog counts as no success.
    m_bResult = 0;
    if (SaveReplayFile(name, m_Objects.progress->m_strStage, m_bEnglish)) {
        // A place that takes no file is told; the game goes on.
        if (WriteReplayFile(*m_Objects.buffers[buffer], name.c_str(), *m_Objects.runningStage,
                            *m_Objects.loadedStage, *m_Objects.startSaves[buffer]))
            m_bResult = 1;
        else
            TellAskedSaveFailed(name, LastDataFileError(), LastDataFileReason());
    }
    // Must come last on each path: it releases the waiting loop, which may then read m_bResult and
    // go on using the game objects.
    m_bDone = 1;
}

void cReplayRequests::OnOpenReplay()
{
    std::string name;
    // Accepts the extension of any data version, while saving uses the current one; LoadReplayFile
    // sorts out the differences.
    const std::string filter = ReplayFilter("*.vekr_*");
    // リプレイファイルの読み込み
    const char* title = m_bEnglish ? "Load replay file"
                                   : "\x83\x8A\x83\x76\x83\x8C\x83\x43\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xC7"
                                     "\x82\xDD\x8D\x9E\x82\xDD";
    m_bResult = 0;
    if (OpenFileDialog(nullptr, name, filter.c_str(), "user_data\\vekr", title, nullptr, 0)) {
        // A loaded replay goes into buffer 0 and replaces what was recorded there, along with both
        // stages and the progress.
        if (LoadReplayFile(*m_Objects.buffers[0], name.c_str(), *m_Objects.runningStage, *m_Objects.loadedStage,
                           *m_Objects.progress)) {
            // The path is kept only after a successful load, so a failed one leaves the earlier
            // path in place.
            m_strReplayPath = name;
            m_bResult = 1;
        } else {
            // A bad replay is one file that cannot be read: the game goes on.
            WriteLog("%s", LastDataFileError().c_str());
            ErrMesBoxF(kReplayUnreadable, name.c_str());
        }
    }
    m_bDone = 1;
}
