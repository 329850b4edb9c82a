#pragma once
#include "data/Database.h"
#include "data/EditConfig.h"
#include "data/EditState.h"
#include "data/GValInfo.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "framework/MessageBox.h"
#include "framework/Thread.h"
#include "stage/StageDraw.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The project folder the editor works on (the current directory): the folders it makes,
// "data\" from the template "default\", the load of every project file in its order,
// the two colour tables, the image set and the stage edited last.

// The project objects of the editor program (members of its globals).
struct EditorProject {
    cStageEditState& state;
    cEditConfig& config;
    cPrjOption& options;
    GValInfoList& commonVarNames;
    cThread& stageLoader;
    cStage& stage;
    cWorldMap& worldMap;
    cPalette& commonPalette;
    cSystemData& systemData;
    cDatabase& database;
    cWorldMapEditState& worldMapState;

    template <typename Globals>
    static EditorProject Of(Globals& g)
    {
        return EditorProject{g.stageEditState, g.editConfig, g.prjOption,    g.commonVarNames, g.stageLoader,
                             g.stage,          g.worldMap,   g.commonPalette, g.systemData,    g.database,
                             g.worldMapEditState};
    }
};

// Makes the project's folders (see kProjectFolders).
void CreateProjectFolders();

// True when "data\" exists afterwards: made from "default\" after the user agreed. A
// copy that fails is removed again.
bool CreateDefaultData(WindowRef owner);

// The box for a project file that cannot be read.
void ShowLoadFailure(const std::string& path);

// Colour tables of 256 entries, each blue, green, red, reserved (a little-endian 32-bit
// value 0x00RRGGBB).
struct EditorPalettes {
    std::array<uint32_t, 256> editor{};  // "bmp\plt\Palette.bmp": every 8-bit image of the editor
    std::array<uint32_t, 256> second{};  // "bmp\plt\Palette2.bmp": the bitmap conversion tool
    int32_t transIndex = 0;              // entry 0 is the transparent colour
    uint32_t transColour = 0;
    int32_t opaqueIndex = 0;             // the first entry with the colour of entry 15
    uint32_t transColour24 = 0;          // of 24- and 32-bit images, from the system data
};
EditorPalettes& EditorColourTables();

// The colour table of an 8-bit BMP file (after the 54 bytes of its headers); false when
// the file cannot be opened, is too short or larger than any picture (`error` then gets
// the LastFileError() code, 0 for a file too short).
bool ReadBmpColourTable(const std::string& path, std::array<uint32_t, 256>& table, int* error = nullptr);

// How one image slot is made.
struct BitmapLoadDesc {
    std::string file;         // "E": an empty bitmap of the given size and depth
    int32_t depth = 8;
    bool mask = false;        // a transparency mask from the transparent colour
    int32_t mirrorWidth = 0;  // each strip of this width mirrored left to right; 0 none
    int32_t width = 0;        // size of an empty bitmap
    int32_t height = 0;
};

// The editor's image set: 33 slots (StageDraw.h names them). Slot 0 takes the stage's
// first background, slot 23 the world map's background; an empty name leaves it empty.
std::array<BitmapLoadDesc, kEditorBitmapCount> EditorBitmapDescs(const std::string& stageBackground,
                                                                 const std::string& worldBackground);

// One copy that composes a pick sheet of the cell picker from the loaded sheets.
struct SheetCopy {
    int32_t target;
    int32_t source;
    ViewRect from;
    int32_t x, y;
};
// Slots 29 to 32 are filled with colour 0 first; slots 28 and 32 are whole copies.
std::vector<SheetCopy> PickSheetCopies();

// The bitmaps behind the image set, drawn by the window layer.
class IEditorImages {
public:
    virtual ~IEditorImages() = default;
    // Reads or creates a slot; a reader that fails has shown its own box. False on failure.
    virtual bool LoadSlot(int32_t slot, const BitmapLoadDesc& desc) = 0;
    // Reads slots side by side without a box; true for each that is loaded. One that
    // fails is left for LoadSlot to read again and show its box.
    virtual std::vector<bool> TryLoadSlots(const std::vector<std::pair<int32_t, BitmapLoadDesc>>& pictures)
    {
        return std::vector<bool>(pictures.size(), false);
    }
    virtual void ReleaseSlot(int32_t slot) = 0;
    virtual void FillSlot(int32_t slot, int32_t colourIndex) = 0;
    // A copy through the source's mask where it has one.
    virtual void CopySlot(const SheetCopy& copy) = 0;
    // The character special bitmaps: all released, then `count` empty slots.
    virtual void ResetCharaExc(size_t count) = 0;
    virtual bool LoadCharaExc(size_t slot, const BitmapLoadDesc& desc) = 0;
};

// Slot 2i the image of entry i as stored, 2i + 1 mirrored by cells of 32 dots (32 x its
// size for a giant); entry 0 and empty names have none. False after the first image
// that cannot be read, with a box naming it.
bool LoadCharaExcBitmaps(IEditorImages& images, const CheckedVector<cEdBmpCharaExc>& entries);

// Copies the newest "default\vekm\Default.vekm_NNN" into "data\vekm\" when "data\vekm\"
// has no numbered template; an existing file is never replaced.
void SupplyDefaultStageTemplate();

// Every project file, both colour tables and all images in their order; the first
// failure shows its box and ends it with false. Afterwards no stage is open.
bool LoadProject(EditorProject& project, IEditorImages& images);

// Opens the stage edited last; on failure the stage is an empty one of 32 x 32 cells
// and none is open. The undo stacks are sized either way.
bool ReopenLastStage(EditorProject& project, const std::string& path);

// The character window's colour names, ended by "".
extern const char* const ColorNames[11];
