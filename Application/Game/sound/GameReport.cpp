/*
 * Writes the game's diagnostic text: error lines that also reach a message box, and a display
 * report appended to the report log. The report gives the display mode and video memory first;
 * with a Direct3D context it then walks the tree from the installed diagnostics provider and
 * writes a block per display device, joining the tree's properties with the drawing layer's
 * answers for the same index. Tables drive the capability, format and flag lines, so a new line is
 * a new row. The version query reads the same tree, while the memory query asks the layer
 * directly.
 */
#include "sound/GameReport.h"

#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "sound/DrawingLayerInfo.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstddef>

namespace {

// While this is null, the device report adds nothing to the file and GetDirectXVersion answers its
// fallback.
IDxDiagProvider* g_dxDiag = nullptr;

// A double, so the report's divisions keep their fraction: 1572864 bytes print as 1.500MB.
constexpr double kBytesPerMB = 1048576.0;

// One DeviceCaps field of the dump. A row must set exactly one of the two member pointers: it
// selects hexadecimal or float output, and the real one is used without a null check.
struct CapsMember {
    const char* name;
    uint32_t DeviceCaps::*integer;
    float DeviceCaps::*real;
};

// The label and the member pointer come from the same token, so a printed name cannot drift from
// its field.
#define CAPS_INT(m) {#m, &DeviceCaps::m, nullptr}
#define CAPS_REAL(m) {#m, nullptr, &DeviceCaps::m}
// The dump writes its lines in the order of these rows.
const CapsMember kCapsMembers[] = {
    CAPS_INT(DeviceType), CAPS_INT(AdapterOrdinal), CAPS_INT(Caps), CAPS_INT(Caps2), CAPS_INT(Caps3),
    CAPS_INT(PresentationIntervals), CAPS_INT(CursorCaps), CAPS_INT(DevCaps), CAPS_INT(PrimitiveMiscCaps),
    CAPS_INT(RasterCaps), CAPS_INT(ZCmpCaps), CAPS_INT(SrcBlendCaps), CAPS_INT(DestBlendCaps),
    CAPS_INT(AlphaCmpCaps), CAPS_INT(ShadeCaps), CAPS_INT(TextureCaps), CAPS_INT(TextureFilterCaps),
    CAPS_INT(CubeTextureFilterCaps), CAPS_INT(VolumeTextureFilterCaps), CAPS_INT(TextureAddressCaps),
    CAPS_INT(VolumeTextureAddressCaps), CAPS_INT(LineCaps), CAPS_INT(MaxTextureWidth), CAPS_INT(MaxTextureHeight),
    CAPS_INT(MaxVolumeExtent), CAPS_INT(MaxTextureRepeat), CAPS_INT(MaxTextureAspectRatio), CAPS_INT(MaxAnisotropy),
    CAPS_REAL(MaxVertexW), CAPS_REAL(GuardBandLeft), CAPS_REAL(GuardBandTop), CAPS_REAL(GuardBandRight),
    CAPS_REAL(GuardBandBottom), CAPS_REAL(ExtentsAdjust), CAPS_INT(StencilCaps), CAPS_INT(FVFCaps),
    CAPS_INT(TextureOpCaps), CAPS_INT(MaxTextureBlendStages), CAPS_INT(MaxSimultaneousTextures),
    CAPS_INT(VertexProcessingCaps), CAPS_INT(MaxActiveLights), CAPS_INT(MaxUserClipPlanes),
    CAPS_INT(MaxVertexBlendMatrices), CAPS_INT(MaxVertexBlendMatrixIndex), CAPS_REAL(MaxPointSize),
    CAPS_INT(MaxPrimitiveCount), CAPS_INT(MaxVertexIndex), CAPS_INT(MaxStreams), CAPS_INT(MaxStreamStride),
    CAPS_INT(VertexShaderVersion), CAPS_INT(MaxVertexShaderConst), CAPS_INT(PixelShaderVersion),
    CAPS_REAL(PixelShader1xMaxValue), CAPS_INT(DevCaps2), CAPS_REAL(MaxNpatchTessellationLevel),
    CAPS_INT(Reserved5), CAPS_INT(MasterAdapterOrdinal), CAPS_INT(AdapterOrdinalInGroup),
    CAPS_INT(NumberOfAdaptersInGroup), CAPS_INT(DeclTypes), CAPS_INT(NumSimultaneousRTs),
    CAPS_INT(StretchRectFilterCaps), CAPS_INT(VS20Caps_Caps), CAPS_INT(VS20Caps_DynamicFlowControlDepth),
    CAPS_INT(VS20Caps_NumTemps), CAPS_INT(VS20Caps_StaticFlowControlDepth), CAPS_INT(PS20Caps_Caps),
    CAPS_INT(PS20Caps_DynamicFlowControlDepth), CAPS_INT(PS20Caps_NumTemps),
    CAPS_INT(PS20Caps_StaticFlowControlDepth), CAPS_INT(PS20Caps_NumInstructionSlots),
    CAPS_INT(VertexTextureFilterCaps), CAPS_INT(MaxVShaderInstructionsExecuted),
    CAPS_INT(MaxPShaderInstructionsExecuted), CAPS_INT(MaxVertexShader30InstructionSlots),
    CAPS_INT(MaxPixelShader30InstructionSlots),
};
#undef CAPS_INT
#undef CAPS_REAL

// One usage flag that the report checks twice, as a surface and as a texture, with the label
// printed before each sign.
struct FormatRow {
    const char* surfaceLabel;
    const char* textureLabel;
    uint32_t usage;
};
const FormatRow kFormatRows[] = {
    {"AU-SU", "AU-TE", D3DUSAGE_AUTOGENMIPMAP}, {"DE-SU", "DE-TE", D3DUSAGE_DEPTHSTENCIL},
    {"DM-SU", "DM-TE", D3DUSAGE_DMAP},          {"DO-SU", "DO-TE", D3DUSAGE_DONOTCLIP},
    {"DY-SU", "DY-TE", D3DUSAGE_DYNAMIC},       {"NP-SU", "NP-TE", D3DUSAGE_NPATCHES},
    {"PO-SU", "PO-TE", D3DUSAGE_POINTS},        {"RT-SU", "RT-TE", D3DUSAGE_RTPATCHES},
    {"RE-SU", "RE-TE", D3DUSAGE_RENDERTARGET},  {"SO-SU", "SO-TE", D3DUSAGE_SOFTWAREPROCESSING},
    {"WR-SU", "WR-TE", D3DUSAGE_WRITEONLY},
};

// A line that is written when the bit is set in the given member. It carries its own newline
// because it goes out through fputs.
struct CapsBit {
    uint32_t DeviceCaps::*member;
    uint32_t bit;
    const char* line;
};
const CapsBit kCapsBits[] = {
    {&DeviceCaps::Caps3, D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD, "D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD\n"},
    {&DeviceCaps::TextureCaps, D3DPTEXTURECAPS_POW2, "D3DPTEXTURECAPS_POW2\n"},
    {&DeviceCaps::TextureCaps, D3DPTEXTURECAPS_SQUAREONLY, "D3DPTEXTURECAPS_SQUAREONLY\n"},
    {&DeviceCaps::Caps2, D3DCAPS2_DYNAMICTEXTURES, "D3DCAPS2_DYNAMICTEXTURES\n"},
};

// The signs are Shift-JIS bytes, like the report's other Japanese text. The trailing space parts a
// sign from the label that follows it on the same line.
const char* FormatSign(FormatCheck result)
{
    switch (result) {
    case FormatCheck::Ok:
        return "\x81\x9B ";  // "○ "
    case FormatCheck::NotAvailable:
        return "\x81~ ";  // "× "
    case FormatCheck::InvalidCall:
        return "\x81H ";  // "？ "
    default:
        return "\x81| ";  // "－ "
    }
}

struct FlagLine {
    const char* property;
    const char* label;
};
const FlagLine kFlagLines[] = {
    {"bDDAccelerationEnabled", "DirectDraw"},
    {"b3DAccelerationEnabled", "Direct3D"},
    {"bAGPEnabled", "AGP"},
};

void WriteCapsDump(FILE* file, const DeviceCaps& caps)
{
    for (const CapsMember& member : kCapsMembers) {
        if (member.integer)
            std::fprintf(file, "%s : 0x%08X\n", member.name, static_cast<unsigned>(caps.*member.integer));
        else
            std::fprintf(file, "%s : %f\n", member.name, static_cast<double>(caps.*member.real));
    }
}

void WriteDisplayDevice(FILE* file, int index, const DxDiagContainer& device, IDrawingLayerInfo& layer,
                        int dumpCaps)
{
    // The literal is split because a hex escape takes in all hex digits after it: an "f" or "C"
    // directly behind \x83 would become part of the escape.
    std::fprintf(file, "---\x83" "f\x83o\x83" "C\x83X%d\n", index);  // "---デバイス%d"
    std::string text;
    if (device.GetNonEmptyString("szChipType", text))
        std::fprintf(file, "Destination : %s\n", text.c_str());
    if (device.GetNonEmptyString("szDisplayMemoryEnglish", text))
        std::fprintf(file, "VRAM : %s\n", text.c_str());
    std::string driver;
    uint64_t version = 0;
    if (layer.GetAdapterIdentifier(index, driver, version)) {
        // The version packs four 16-bit numbers, highest first: 0x0006000E000A1B58 splits into
        // 0x0006000E and 0x000A1B58 and prints as 6.14.0010.7000.
        const uint32_t high = static_cast<uint32_t>(version >> 32);
        const uint32_t low = static_cast<uint32_t>(version);
        std::fprintf(file, "Driver : %s %1d.%02d.%04d.%04d\n", driver.c_str(), static_cast<int>(high >> 16),
                     static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
    }
    if (device.GetNonEmptyString("szDDIVersionEnglish", text))
        std::fprintf(file, "DDI : %s\n", text.c_str());
    DeviceCaps caps;
    // When the caps cannot be read, the texture limits, the dump and the capability bits are left
    // out, but the format and flag lines below are still written.
    if (layer.GetDeviceCaps(index, caps)) {
        std::fprintf(file, "TextureMaxSize : (%d,%d)\n", static_cast<int>(caps.MaxTextureWidth),
                     static_cast<int>(caps.MaxTextureHeight));
        std::fprintf(file, "TextureMaxBlend : (%d,%d)\n", static_cast<int>(caps.MaxTextureBlendStages),
                     static_cast<int>(caps.MaxSimultaneousTextures));
        if (dumpCaps)
            WriteCapsDump(file, caps);
        for (const CapsBit& bit : kCapsBits)
            if (caps.*bit.member & bit.bit)
                std::fputs(bit.line, file);
    }
    if (dumpCaps) {
        // Each row costs two queries to the layer, so the format table belongs to the full dump.
        for (const FormatRow& row : kFormatRows) {
            std::fprintf(file, "%s%s%s%s\n", row.surfaceLabel,
                         FormatSign(layer.CheckDeviceFormat(index, row.usage, ResourceKind::Surface)),
                         row.textureLabel,
                         FormatSign(layer.CheckDeviceFormat(index, row.usage, ResourceKind::Texture)));
        }
    }
    for (const FlagLine& line : kFlagLines) {
        auto it = device.flags.find(line.property);
        // A flag missing from the tree gets no line, which keeps "unknown" apart from a flag that
        // is off.
        if (it != device.flags.end())
            std::fprintf(file, "%s : %s\n", line.label, it->second ? "\x81\x9B" : "\x81~");  // ○ / ×
    }
}

} // namespace

const DxDiagContainer* DxDiagContainer::Child(const std::string& name) const
{
    // A linear search in enumeration order: the first of several children with the same name is
    // found. The pointer leads into the children vector and holds while that vector is unchanged.
    for (const auto& [childName, child] : children)
        if (childName == name)
            return &child;
    return nullptr;
}

bool DxDiagContainer::GetNonEmptyString(const std::string& name, std::string& value) const
{
    auto it = strings.find(name);
    // On failure the caller's value keeps its old text, so a reused string may be read only after
    // a true result.
    if (it == strings.end() || it->second.empty())
        return false;
    value = it->second;
    return true;
}

void SetDxDiagProvider(IDxDiagProvider* provider)
{
    g_dxDiag = provider;
}

int WriteLogAll(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted once, so the log and the box show the same text. The line is then passed as an
    // argument of "%s", since a percent sign in it would otherwise be taken as a format.
    const std::string line = FormatLogLineV(format, args);
    va_end(args);
    const int logged = WriteLogBoth("%s", line.c_str());
    ErrMesBox(line.c_str());  // also where the log cannot be written
    return logged;
}

void WriteECLogAndClose(WindowRef, const char* format, ...)
{
    // Just the formatting and writing depend on the log being on; the close is requested in either
    // case.
    if (IsECLogEnabled()) {
        va_list args;
        va_start(args, format);
        const std::string line = FormatLogLineV(format, args);
        va_end(args);
        WriteECLog(line.c_str());
    }
    RequestFatalClose();
}

int WriteDisplayReport(int dumpCaps)
{
    FILE* file = OpenReportLogForAppend();
    if (!file)
        return 0;
    IDrawingLayerInfo* layer = DrawingLayerInfo();
    // Without a drawing layer the report still gets its two opening lines, with mode 0 and 0 bits.
    const int32_t windowMode = layer ? layer->WindowMode() : 0;
    std::fputs(windowMode == 0 ? "Mode : Fullscreen\n" : "Mode : Window\n", file);
    std::fprintf(file, "Bpp : %d\n", layer ? static_cast<int>(layer->Bpp()) : 0);
    if (layer && layer->HasDirectDraw()) {
        uint32_t total = 0, free = 0;
        // A query that fails leaves its lines out instead of printing zeros.
        if (layer->GetAvailableVidMem(total, free)) {
            std::fprintf(file, "VRAM Total : %.3fMB\n", total / kBytesPerMB);
            std::fprintf(file, "VRAM Free : %.3fMB\n", free / kBytesPerMB);
        }
        uint32_t hertz = 0;
        if (layer->GetMonitorFrequency(hertz))
            std::fprintf(file, "RR : %u\n", static_cast<unsigned>(hertz));
    }
    // The device report appends to this same open file and leaves closing it to this function. Its
    // result is ignored: the lines written so far stand.
    if (layer && layer->HasDirect3DContext())
        WriteDxDiagReport(file, dumpCaps);
    std::fclose(file);
    return 1;
}

int WriteDxDiagReport(FILE* file, int dumpCaps)
{
    IDrawingLayerInfo* layer = DrawingLayerInfo();
    if (!file || !layer || !layer->HasDirect3DContext())
        return 0;
    DxDiagContainer root;
    // Unreadable diagnostics still count as success; 0 is kept for a missing file, layer or
    // Direct3D context.
    if (!g_dxDiag || !g_dxDiag->GetRootContainer(root))
        return 1;
    if (const DxDiagContainer* system = root.Child("DxDiag_SystemInfo")) {
        std::string version;
        if (system->GetNonEmptyString("szDirectXVersionLongEnglish", version))
            std::fprintf(file, "%s\n", version.c_str());
        // The figure comes from the layer, yet it is written just when the tree has the system
        // container. The integer division drops the fraction.
        std::fprintf(file, "TextureMem : %dMB\n", static_cast<int>(layer->GetAvailableTextureMem() / 1048576));
    }
    if (const DxDiagContainer* devices = root.Child("DxDiag_DisplayDevices")) {
        int index = 0;
        // The position in the tree doubles as the adapter index given to the layer, so the index
        // must go up for each child, whatever was written for it.
        for (const auto& entry : devices->children)
            WriteDisplayDevice(file, index++, entry.container, *layer, dumpCaps);
    }
    return 1;
}

int32_t GetDirectXVersion()
{
    // The fallback for each way of failing: no provider, no tree, no device, no version property,
    // or text without a leading number above 0.
    int32_t result = 99999;
    DxDiagContainer root;
    if (!g_dxDiag || !g_dxDiag->GetRootContainer(root))
        return result;
    const DxDiagContainer* devices = root.Child("DxDiag_DisplayDevices");
    if (!devices || devices->children.empty())
        return result;
    auto it = devices->children.front().container.strings.find("szDDIVersionEnglish");
    if (it == devices->children.front().container.strings.end())
        return result;
    int64_t number = 0;
    // Reads the leading digits and stops at the first other character: "9Ex" gives 9. The unsigned
    // char keeps isdigit defined for bytes above 127.
    for (unsigned char c : it->second) {
        if (!std::isdigit(c))
            break;
        number = number * 10 + (c - '0');
        // Checked after each digit, so the 64-bit number cannot overflow: it reaches 21474836479
        // at most before it is cut to INT32_MAX.
        if (number > INT32_MAX) {
            number = INT32_MAX;
            break;
        }
    }
    return number > 0 ? static_cast<int32_t>(number) : result;
}

void GetVideoMemoryMB(int32_t& free, int32_t& total)
{
    // Cleared first, so the early return below leaves both at 0.
    free = total = 0;
    IDrawingLayerInfo* layer = DrawingLayerInfo();
    uint32_t totalBytes = 0, freeBytes = 0;
    if (!layer || !layer->HasDirectDraw() || !layer->GetAvailableVidMem(totalBytes, freeBytes))
        return;
    // The factor is a power of two, so the product is exact and the cast just cuts the fraction:
    // 268435455 bytes give 255.
    free = static_cast<int32_t>(freeBytes * (1.0 / kBytesPerMB));
    total = static_cast<int32_t>(totalBytes * (1.0 / kBytesPerMB));
}
