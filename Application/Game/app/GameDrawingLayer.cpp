/*
 * Reports the state of the software drawing layer through IDrawingLayerInfo and paces frames for a
 * display without a vertical blank. Mode, depth and device answers come from the SoftLayer
 * functions, while memory figures come from the system's main memory. GetMonitorFrequency feeds
 * both the report and WaitForVerticalBlank, which keeps its start time, tick count and rate in
 * static variables between calls.
 */
#include "app/GameDrawingLayer.h"

#include "app/SoftLayerState.h"
#include "framework/Timer.h"
#include "sound/DrawingLayerInfo.h"

#include <sys/sysinfo.h>

namespace {

constexpr int32_t kDefaultRefreshRate = 60;

// The software surfaces live in main memory: its size stands for video memory.
bool MainMemory(uint32_t& total, uint32_t& free)
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return false;
    // sysinfo counts memory in blocks of mem_unit bytes; a unit of 0 is taken as 1 so that the
    // sizes do not become 0.
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    // The results are 32-bit, so 4 GiB or more is reported as 0xFFFFFFFF instead of wrapping round
    // to a small number.
    auto clamp = [](uint64_t bytes) { return static_cast<uint32_t>(bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : bytes); };
    total = clamp(static_cast<uint64_t>(info.totalram) * unit);
    free = clamp(static_cast<uint64_t>(info.freeram) * unit);
    return true;
}

class cGameDrawingLayer : public IDrawingLayerInfo {
public:
    int32_t WindowMode() const override { return SoftLayerWindowMode(); }
    int32_t Bpp() const override { return SoftLayerBpp(); }
    bool HasDirectDraw() const override { return SoftLayerHasDirectDraw(); }
    bool GetAvailableVidMem(uint32_t& total, uint32_t& free) const override
    {
        return SoftLayerHasDirectDraw() && MainMemory(total, free);
    }
    bool GetMonitorFrequency(uint32_t& hertz) const override
    {
        // The leading :: picks the free function; without it the name would find this class's own
        // member.
        hertz = static_cast<uint32_t>(::GetMonitorFrequency());
        return true;
    }
    bool HasDirect3DContext() const override { return SoftLayerHasDirect3DContext(); }
    bool HasDirect3DDevice() const override { return SoftLayerHasDirect3DContext() && SoftLayerHasDevice(); }
    uint32_t GetAvailableTextureMem() const override
    {
        uint32_t total = 0, free = 0;
        return MainMemory(total, free) ? free : 0;
    }
    bool GetAdapterIdentifier(int adapter, std::string& driver, uint64_t& driverVersion) const override
    {
        if (adapter != 0 || !SoftLayerHasDirect3D())
            return false;
        driver = "Pellicor software device";
        driverVersion = 0;
        return true;
    }
    bool GetDeviceCaps(int adapter, DeviceCaps& caps) const override
    {
        SoftLayerCaps soft;
        if (!SoftLayerGetCaps(adapter, soft))
            return false;
        caps = DeviceCaps();
        caps.DeviceType = soft.deviceType;
        caps.Caps2 = soft.caps2;
        caps.Caps3 = soft.caps3;
        caps.TextureCaps = soft.textureCaps;
        caps.MaxTextureWidth = soft.maxTextureWidth;
        caps.MaxTextureHeight = soft.maxTextureHeight;
        caps.MaxTextureBlendStages = 2;
        caps.MaxSimultaneousTextures = 1;
        return true;
    }
    FormatCheck CheckDeviceFormat(int adapter, uint32_t usage, ResourceKind) const override
    {
        if (adapter != 0 || !SoftLayerHasDirect3D())
            return FormatCheck::InvalidCall;
        // What the software device makes: plain, render-target, dynamic and write-only resources.
        const uint32_t supported = D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY |
                                   D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP;
        // One usage bit outside the supported set is enough to refuse; a usage of 0 passes.
        return (usage & ~supported) == 0 ? FormatCheck::Ok : FormatCheck::NotAvailable;
    }
    void DrawSheetText(DDSURFACEDATA* sheet, int x, int y, const std::string& text) override
    {
        SoftLayerDrawSheetText(sheet, x, y, text.c_str());
    }
};

}  // namespace

void InstallGameDrawingLayer(bool on)
{
    static cGameDrawingLayer layer;
    // The layer is static, so the installed pointer stays valid until null replaces it.
    SetDrawingLayerInfo(on ? &layer : nullptr);
}

int32_t GetMonitorFrequency()
{
    const int32_t rate = SoftLayerRefreshRate();
    return rate > 0 ? rate : kDefaultRefreshRate;
}

void WaitForVerticalBlank()
{
    static uint32_t start = 0;
    static uint64_t ticks = 0;
    static int32_t rate = 0;
    const uint32_t now = timeGetTime();
    const int32_t asked = SoftLayerAskedRefreshRate();
    const int32_t hertz = asked > 0 ? asked : GetMonitorFrequency();
    // A new rate, or a wait long after the last blank, starts the count again from a
    // blank now: the first frame is shown at once, the next ones a refresh apart.
    if (hertz != rate || static_cast<uint64_t>(now - start) * static_cast<uint64_t>(hertz) > (ticks + 2) * 1000) {
        rate = hertz;
        start = now;
        ticks = 0;
        return;
    }
    ++ticks;
    // The first millisecond at which (time - start) x rate reaches ticks x 1000.
    const uint64_t rateU = static_cast<uint64_t>(rate);
    // Counting from the fixed start and rounding up keeps rounding errors from adding up: at 60 Hz
    // the ticks fall at 17, 34 and 50 ms, not 17, 34 and 51.
    PaceUntil(start + static_cast<uint32_t>((ticks * 1000 + rateU - 1) / rateU));
}
