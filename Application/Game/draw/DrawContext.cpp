/*
 * Starts and ends the drawing layer, either on Direct3D 9 or on DirectDraw in full-screen or
 * window form. DDInit stores the settings in shared globals, which the start functions read, then
 * runs the start for the chosen mode and, if it succeeds, hands the message boxes a device through
 * which they reach the display. lpDTCon being set marks Direct3D mode throughout. DDUnInit takes
 * down whichever mode is up, surfaces first and the interface that made them last, and withdraws
 * the message boxes' device.
 */
#include "draw/DrawContext.h"

#include "draw/Blit.h"
#include "draw/PaletteFill.h"
#include "draw/VirtualBackBuffer.h"

#include "data/GameTables.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

namespace {

DTCONDATA* g_pDTConOwner = nullptr;  // keeps the Direct3D context for its release

// "ビデオカードのドライバがDirectX9をサポートしていません！ %d"
const char kNoDirectX9Driver[] =
    "\x83r\x83""f\x83I\x83J\x81[\x83h\x82\xCC\x83h\x83\x89\x83""C\x83o\x82\xAA""DirectX9\x82\xF0\x83T\x83|\x81[\x83g"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81I %d";
// "ビデオカードがDirectX9をサポートしていません！"
const char kNoDirectX9Card[] =
    "\x83r\x83""f\x83I\x83J\x81[\x83h\x82\xAA""DirectX9\x82\xF0\x83T\x83|\x81[\x83g\x82\xB5\x82\xC4\x82\xA2\x82\xDC"
    "\x82\xB9\x82\xF1\x81I";
// "解放漏れがあります"
const char kReleaseLeak[] = "\x89\xF0\x95\xFA\x98R\x82\xEA\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";

// The drawing layer as the message boxes see it.
class DialogBoxDevice : public IDialogBoxDevice {
public:
    bool IsDirect3D() const override { return lpDTCon != nullptr; }
    void EndScene() override
    {
        // The device's scene and the layer's own flag are ended together, so the flag doesn't
        // claim a scene that is closed.
        if (lpDevice)
            lpDevice->EndScene();
        if (lpDTCon)
            lpDTCon->bInScene = 0;
    }
    // No mode is changed: the answer only says whether a Direct3D device exists, and the argument
    // is ignored. FlipToGDISurface answers the same way for DirectDraw.
    bool SetDialogBoxMode(bool) override { return lpDevice != nullptr; }
    bool FlipToGDISurface() override { return lpDD != nullptr; }
    int ShowCursor(bool show) override { return hDDWnd ? hDDWnd->ShowCursor(show) : 0; }
    int BitsPerPixel() const override { return nDDBpp; }
    uint32_t GetPaletteEntry(int index) override
    {
        PALETTEENTRY e;
        if (lpDDPalette && index >= 0 && index < 256)
            lpDDPalette->GetEntries(0, static_cast<uint32_t>(index), 1, &e);
        // Red is in the lowest byte: red 1, green 2 and blue 3 give 0x030201. SetPaletteEntry
        // unpacks the same order.
        return static_cast<uint32_t>(e.peBlue) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peRed;
    }
    void SetPaletteEntry(int index, uint32_t colour) override
    {
        PALETTEENTRY e{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                       static_cast<uint8_t>(colour >> 16), 0};
        if (lpDDPalette && index >= 0 && index < 256)
            lpDDPalette->SetEntries(0, static_cast<uint32_t>(index), 1, &e);
    }
};
DialogBoxDevice g_DialogBoxDevice;

// A shift is the channel's lowest bit and a mask its largest value before shifting: five bits of
// red from bit 10 up are shift 10 and mask 31.
void SetShifts(PIXELFORMATSHIFTS& pf, int32_t r, int32_t g, int32_t b, int32_t a, uint32_t mr, uint32_t mg, uint32_t mb,
               uint32_t ma)
{
    pf.nRedShift = r;
    pf.nGreenShift = g;
    pf.nBlueShift = b;
    pf.nAlphaShift = a;
    pf.dwRedMask = mr;
    pf.dwGreenMask = mg;
    pf.dwBlueMask = mb;
    pf.dwAlphaMask = ma;
}

const char* FormatName(D3DFORMAT format)
{
    // Covers the back buffer formats that DDInitD3D chooses; others give an empty name.
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return "X8R8G8B8";
    case D3DFMT_R5G6B5:
        return "R5G6B5";
    case D3DFMT_A1R5G5B5:
        return "A1R5G5B5";
    default:
        return "";
    }
}

// Makes sure the window shows the picture in the asked form.
void OpenDisplay(IDisplayDevice* window, int32_t width, int32_t height, bool fullScreen)
{
    // A window already open in the right form is kept as it is; its size is not compared with the
    // one asked for.
    if (window && (!window->IsOpen() || window->IsFullScreen() != fullScreen))
        window->Open(width, height, fullScreen);
}

void HideCursor(IDisplayDevice* window)
{
    // ShowCursor returns a count, and the cursor is hidden once it is below 0: from 1 it takes two
    // calls, to 0 and to -1. The loop relies on each call lowering the count.
    if (window)
        while (window->ShowCursor(false) >= 0) {
        }
}

void ShowCursorAgain(IDisplayDevice* window)
{
    // The reverse of HideCursor: from -2 it takes two calls to reach 0.
    if (window)
        while (window->ShowCursor(true) < 0) {
        }
}

}  // namespace

const char* DDErrCodeName(uint32_t code)
{
    // The code is the index, so the order here must follow the values of the error codes; place 0
    // stands for success.
    static const char* const names[] = {"",
                                        "CREATEEX_ERR",
                                        "SETCOOPLEVEL_ERR",
                                        "SETDISPLAYMODE_ERR",
                                        "CREATESURFACE_ERR",
                                        "GETATTACHEDSURFACE_ERR",
                                        "CREATEPALETTE_ERR",
                                        "SETPALETTE_ERR",
                                        "LOADIMAGE_ERR",
                                        "SETCOLORKEY_ERR",
                                        "CLIPPER_ERR",
                                        "SETHWND_ERR",
                                        "SETCLIPPER_ERR"};
    return code < std::size(names) ? names[code] : "";
}

bool DDCheckInitError(uint32_t code)
{
    // Codes 8 and 9, the image and colour key errors, do not stop the start and give true like 0,
    // as does a code past the table.
    if ((code >= 1 && code <= 7) || (code >= 10 && code <= 12)) {
        WriteECLog(DDErrCodeName(code));
        return false;
    }
    return true;
}

void DDSetRenderStates()
{
    if (!lpDevice)
        return;
    // Quads are drawn whichever way their corners run.
    lpDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Without a depth test later quads cover earlier ones, so the order of drawing decides what is
    // on top.
    lpDevice->SetRenderState(D3DRS_ZENABLE, 0);
    lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // The result is source x alpha + destination x (1 - alpha): alpha 255 replaces the picture and
    // alpha 0 leaves it.
    lpDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    lpDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    lpDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    lpDevice->SetRenderState(D3DRS_COLORVERTEX, 1);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        lpDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        lpDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        // Point sampling takes one texel without mixing neighbours, which keeps the dots sharp.
        lpDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        lpDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
}

int32_t DDInitD3D(IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t)
{
    // A null window counts as version 0 and is refused, so the code below can use hWnd without
    // testing it.
    int32_t version = hWnd ? hWnd->DirectXVersion() : 0;
    if (version <= 8) {
        WriteLogBoth(kNoDirectX9Driver, version);
        return 0;
    }
    lpD3D = Direct3DCreate9(hWnd, D3D_SDK_VERSION);
    if (!lpD3D) {
        WriteLogBoth("%s", kNoDirectX9Card);
        return 0;
    }
    // From here on a return of 0 leaves the objects made so far in the globals, where DDUnInit
    // finds and releases them.
    lpDTCon = new DTCONDATA();
    g_pDTConOwner = lpDTCon;

    bool window = nDDWindowMode != 0;
    OpenDisplay(hWnd, nWidth, nHeight, !window);
    D3DPRESENT_PARAMETERS pp;
    // One back buffer whatever number DDInit was given, as the last parameter is ignored. The copy
    // swap effect that may be chosen below allows no more than one.
    pp.BackBufferCount = 1;
    pp.MultiSampleType = 0;
    pp.hDeviceWindow = nullptr;
    pp.EnableAutoDepthStencil = 0;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (window) {
        pp.Windowed = 1;
        // In a window, size 0 makes Direct3D take the client area of the window passed to
        // CreateDevice.
        pp.BackBufferWidth = 0;
        pp.BackBufferHeight = 0;
        pp.FullScreen_RefreshRateInHz = 0;
        // The rate is tested first and set only if the test accepts it. A refusal is at most
        // logged, and the start goes on.
        if (bDDVSync && hWnd->ChangeRefreshRate(60, true) && !hWnd->ChangeRefreshRate(60, false))
            WriteLogBoth("ChangeDisplaySettings Err = %x", static_cast<unsigned>(-1));
    } else {
        pp.Windowed = 0;
        // DDInit stored these globals before the call, so they equal nWidth and nHeight.
        pp.BackBufferWidth = static_cast<uint32_t>(nDDWidth);
        pp.BackBufferHeight = static_cast<uint32_t>(nDDHeight);
        pp.FullScreen_RefreshRateInHz = 60;
    }
    // The default interval waits for the display's refresh; immediate shows a frame without
    // waiting.
    pp.PresentationInterval = bDDVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

    lpDTCon->nAdapter = 0;
    lpDTCon->d3dDevType = D3DDEVTYPE_HAL;
    if (FAILED(lpD3D->GetDeviceCaps(lpDTCon->nAdapter, lpDTCon->d3dDevType, &lpDTCon->d3dCaps)))
        WriteECLog("GetDeviceCaps Err");
    const D3DCAPS9& caps = lpDTCon->d3dCaps;
    pp.SwapEffect = (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                            : D3DSWAPEFFECT_COPY;
    lpDTCon->bTexPow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
    lpDTCon->bTexSquareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
    lpDTCon->bDynamicTextures = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) ? 1 : 0;

    if (nBpp == 16) {
        // Full screen at 16 bits uses 5-6-5 for the back buffer, while textures keep 5-5-5 with
        // one alpha bit. Hence two sets of shifts: full green is 31 << 5 = 0x03E0 in a texture and
        // 63 << 5 = 0x07E0 in the back buffer.
        lpDTCon->d3dfmtBackBuffer = window ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
        lpDTCon->d3dfmtTexture = D3DFMT_A1R5G5B5;
        SetShifts(pfSurface, 10, 5, 0, 15, 31, 31, 31, 1);
        if (window)
            SetShifts(pfBackBuffer, 10, 5, 0, 15, 31, 31, 31, 1);
        else
            SetShifts(pfBackBuffer, 11, 5, 0, 16, 31, 63, 31, 0);
    } else if (nBpp == 32) {
        // Both formats place the colours alike; only the top byte differs, unused in one and alpha
        // in the other.
        lpDTCon->d3dfmtBackBuffer = D3DFMT_X8R8G8B8;
        lpDTCon->d3dfmtTexture = D3DFMT_A8R8G8B8;
        SetShifts(pfSurface, 16, 8, 0, 24, 255, 255, 255, 255);
    } else {
        // Other depths, 8 bits among them, have no Direct3D start.
        return 0;
    }
    pp.BackBufferFormat = lpDTCon->d3dfmtBackBuffer;
    pp.AutoDepthStencilFormat = lpDTCon->d3dfmtBackBuffer;

    const char* kind = "Device HAL-HARD";
    HRESULT hr = lpD3D->CreateDevice(lpDTCon->nAdapter, lpDTCon->d3dDevType, hWnd,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &lpDevice);
    // The second try asks for vertex processing in software with the same parameters, for adapters
    // that can't do it in hardware.
    if (FAILED(hr)) {
        kind = "Device HAL-SOFT";
        hr = lpD3D->CreateDevice(lpDTCon->nAdapter, lpDTCon->d3dDevType, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &lpDevice);
    }
    if (SUCCEEDED(hr)) {
        WriteLogBoth("%s", kind);
        WriteLogBoth("%s", FormatName(lpDTCon->d3dfmtBackBuffer));
    }
    // Saved after the call because CreateDevice fills in values left open, such as the window's
    // size of 0.
    lpDTCon->d3dpp = pp;
    lpDTCon->d3dfmtDisplay = lpDTCon->d3dpp.BackBufferFormat;
    if (FAILED(hr)) {
        WriteECLog("CreateDevice Err");
        return 0;
    }

    // These need the device, and they set the colour and operations that DDBatchAppend copies into
    // each request.
    DDSetRenderStates();
    DDResetDiffuse();
    DDResetColorOp();
    DDResetAlphaOp();

    DDAllocDT(&BackBuffer);
    // BackBuffer is a wrapper round the device's own back buffer: it gets a size, a vertex buffer
    // for one quad and the device's surface, but no texture or system copy.
    BackBuffer.nWidth = BackBuffer.nTexWidth = nWidth;
    BackBuffer.nHeight = BackBuffer.nTexHeight = nHeight;
    BackBuffer.nMemoryType = 0;
    BackBuffer.szSurfaceType = "BackBuffer";
    DTDATA* dt = BackBuffer.lpDT;
    dt->lpSystemSurface = nullptr;
    dt->lpTexture = nullptr;
    dt->bColorKey = 0;
    dt->bRenderTarget = 1;
    hr = lpDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED, &dt->lpVB);
    if (FAILED(hr)) {
        WriteLogBoth("Back CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
        return 0;
    }
    lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &dt->lpSurface);
    // The back buffer is surface number 0, so the count begins at 1.
    dt->nNumber = 0;
    lpDTCon->nSurfaceCount = 1;

    // Turned off before VirBackBuffer exists, so the layer starts on the real back buffer.
    DDUseVirtualBackBuffer(0);
    lpDTCon->bCopyingVirBack = 0;
    DDCreateSurface(&VirBackBuffer, nWidth, nHeight, 0, 0, 0, nullptr, 0);
    VirBackBuffer.szSurfaceType = "VirBackBuffer";
    DDCreateSurface(&WorkSD, nWidth, nHeight, 0, 0, 0, nullptr, 0);
    WorkSD.szSurfaceType = "WorkSD";

    // In a window the cursor stays as it was.
    if (!window)
        HideCursor(hWnd);
    return 1;
}

uint32_t DDInitFullScreen(IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t nBackBuffers)
{
    // Returns 0 or the code of the step that failed; DDInit has DDCheckInitError log it. What was
    // made before a failure stays in the globals.
    for (DDSURFACEDATA* sd : {&PrimarySD, &BackBuffer, &FadeSD}) {
        sd->nWidth = sd->nTexWidth = nWidth;
        sd->nHeight = sd->nTexHeight = nHeight;
    }
    PrimarySD.nMemoryType = 0;
    BackBuffer.nMemoryType = 0;
    FadeSD.nMemoryType = 1;

    lpDD = DirectDrawCreateEx(hWnd);
    if (!lpDD) {
        WriteLogBoth("DirectDrawCreateEx Err");
        return CREATEEX_ERR;
    }
    // Exclusive full-screen access comes first: DirectDraw asks for it before a flipping primary
    // surface can be made.
    if (FAILED(lpDD->SetCooperativeLevel(hWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT))) {
        WriteLogBoth("SetCooperativeLevel Err");
        return SETCOOPLEVEL_ERR;
    }
    HRESULT hr;
    if (bDDUseRefreshRate) {
        hr = lpDD->SetDisplayMode(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight),
                                  static_cast<uint32_t>(nBpp), static_cast<uint32_t>(nDDRefreshRate), 0);
        // A refused refresh rate is not an error yet: the mode is tried again with rate 0, the
        // display's default.
        if (FAILED(hr))
            hr = lpDD->SetDisplayMode(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight),
                                      static_cast<uint32_t>(nBpp), 0, 0);
    } else {
        hr = lpDD->SetDisplayMode(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight),
                                  static_cast<uint32_t>(nBpp), 0, 0);
    }
    if (FAILED(hr)) {
        WriteLogBoth("SetDisplayMode Err");
        return SETDISPLAYMODE_ERR;
    }
    OpenDisplay(hWnd, nWidth, nHeight, true);

    DDSURFACEDESC2 desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // The primary surface is made as a flip chain with its back buffers, so BackBuffer is fetched
    // from it below instead of being created.
    desc.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // Any number other than 1 gives two back buffers.
    desc.dwBackBufferCount = nBackBuffers == 1 ? 1 : 2;
    DDAllocDT(&PrimarySD);
    if (FAILED(lpDD->CreateSurface(&desc, &PrimarySD.lpDDPart->lpSurface))) {
        WriteLogBoth("Primary CreateSurface Err");
        return CREATESURFACE_ERR;
    }
    DDAllocDT(&BackBuffer);
    if (FAILED(lpDD->GetAttachedSurface(PrimarySD.lpDDPart->lpSurface, DDSCAPS_BACKBUFFER,
                                        &BackBuffer.lpDDPart->lpSurface))) {
        WriteLogBoth("GetAttachedSurface Err");
        return GETATTACHEDSURFACE_ERR;
    }
    if (!DDCreateSurface(&FadeSD, nWidth, nHeight, 0, 1, 0, nullptr, 0))
        return CREATESURFACE_ERR;

    PALETTEENTRY entries[256];
    // A starting ramp with equal red and green: entry 100 is (100, 100, 0). PC_RESERVED marks
    // entries that the program will change. Entry 0 then gets full blue.
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, PC_RESERVED};
    entries[0].peBlue = 255;
    if (FAILED(lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &lpDDPalette))) {
        WriteLogBoth("CreatePalette Err");
        return CREATEPALETTE_ERR;
    }
    // The palette is made at every depth but attached only at 8 bits or below; deeper modes have
    // their pixel layout read into pfSurface instead.
    if (nBpp > 8) {
        DDGetPixelFormat(&pfSurface);
    } else if (FAILED(DDSetPalette(PrimarySD.lpDDPart->lpSurface, lpDDPalette))) {
        WriteLogBoth("SetPalette Err");
        return SETPALETTE_ERR;
    }
    HideCursor(hWnd);
    return 0;
}

uint32_t DDInitWindow(IDisplayDevice* hWnd)
{
    // The window must be open before its client area is measured.
    OpenDisplay(hWnd, nDDWidth, nDDHeight, false);
    int32_t client[4] = {0, 0, 0, 0};
    if (hWnd)
        hWnd->GetClientRect(client);
    rcDDClient = RECT{client[0], client[1], client[2], client[3]};
    // The surfaces follow the real client area, not nDDWidth and nDDHeight: (100, 80, 740, 560)
    // gives 640 x 480. Without a window the size is 0 x 0.
    int32_t width = client[2] - client[0], height = client[3] - client[1];
    for (DDSURFACEDATA* sd : {&PrimarySD, &BackBuffer, &FadeSD}) {
        sd->nWidth = sd->nTexWidth = width;
        sd->nHeight = sd->nTexHeight = height;
    }
    PrimarySD.nMemoryType = 0;
    BackBuffer.nMemoryType = 0;
    FadeSD.nMemoryType = 1;
    // A window shares the desktop's mode, so this depth, not nDDBpp, decides below whether a
    // palette is attached.
    nDesktopBpp = hWnd ? hWnd->DesktopBits() : 0;

    lpDD = DirectDrawCreateEx(hWnd);
    if (!lpDD) {
        WriteLogBoth("DirectDrawCreateEx Err");
        return CREATEEX_ERR;
    }
    // Normal access leaves the display mode and other programs' windows alone.
    if (FAILED(lpDD->SetCooperativeLevel(hWnd, DDSCL_NORMAL))) {
        WriteLogBoth("SetCooperativeLevel Err");
        return SETCOOPLEVEL_ERR;
    }
    DDSURFACEDESC2 desc;
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    // In a window the primary surface is the desktop itself and has no flip chain, so BackBuffer
    // is created as a surface of its own.
    desc.dwCaps = DDSCAPS_PRIMARYSURFACE;
    DDAllocDT(&PrimarySD);
    if (FAILED(lpDD->CreateSurface(&desc, &PrimarySD.lpDDPart->lpSurface))) {
        WriteLogBoth("Primary CreateSurface Err");
        return CREATESURFACE_ERR;
    }
    if (!DDCreateSurface(&BackBuffer, width, height, 0, 0, 0, nullptr, 0))
        return CREATESURFACE_ERR;
    if (!DDCreateSurface(&FadeSD, width, height, 0, 1, 0, nullptr, 0))
        return CREATESURFACE_ERR;

    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        // Windows keeps the first and last ten palette entries for its own colours. Entries 0 to 9
        // and 246 to 255 therefore name the hardware entry by its number (PC_EXPLICIT), and the
        // 236 between are the program's.
        bool system = i < 10 || i > 245;
        entries[i] = system ? PALETTEENTRY{static_cast<uint8_t>(i), 0, 0, PC_EXPLICIT}
                            : PALETTEENTRY{static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, PC_RESERVED};
    }
    if (FAILED(lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &lpDDPalette))) {
        WriteLogBoth("CreatePalette Err");
        return CREATEPALETTE_ERR;
    }
    if (nDesktopBpp > 8) {
        DDGetPixelFormat(&pfSurface);
    } else if (FAILED(DDSetPalette(PrimarySD.lpDDPart->lpSurface, lpDDPalette))) {
        WriteLogBoth("SetPalette Err");
        return SETPALETTE_ERR;
    }
    // The clipper keeps blits to the primary surface inside the visible part of the window;
    // without it they could paint over other windows. It is tied to the window first and then
    // attached to the surface.
    if (FAILED(lpDD->CreateClipper(0, &lpDDClipper))) {
        WriteLogBoth("CreateClipper Err");
        return CLIPPER_ERR;
    }
    if (FAILED(lpDDClipper->SetHWnd(0, hWnd))) {
        WriteLogBoth("SetHWnd Err");
        return SETHWND_ERR;
    }
    if (FAILED(DDSetClipper(PrimarySD.lpDDPart->lpSurface, lpDDClipper))) {
        WriteLogBoth("SetClipper Err");
        return SETCLIPPER_ERR;
    }
    // A full-screen start may have hidden the cursor before the switch to a window.
    ShowCursorAgain(hWnd);
    return 0;
}

bool DDInit(int32_t bUseD3D, IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t bVSync,
            int32_t nWindowMode, int32_t nBackBuffers, int32_t nRefreshRate, int32_t bUseRefreshRate,
            DDSURFACEDATA* userSD, DDSURFACEPARAM* userSDParam, int32_t userCount)
{
    // Stored before any start runs, because DDInitD3D and DDInitWindow read the mode and size from
    // these globals, and a restart's DDUnInit walks the surface list stored here.
    bDDUseD3D = bUseD3D;
    hDDWnd = hWnd;
    nDDWidth = nWidth;
    nDDHeight = nHeight;
    nDDBpp = nBpp;
    bDDVSync = bVSync;
    nDDWindowMode = nWindowMode;
    nDDBackBuffers = nBackBuffers;
    nDDRefreshRate = nRefreshRate;
    bDDUseRefreshRate = bUseRefreshRate;
    lpUserSD = userSD;
    lpUserSDParam = userSDParam;
    nUserSD = userCount;
    // 8, 16 and 32 bits give 1, 2 and 4 bytes.
    nDDBytesPerPixel = nDDBpp / 8;
    // A restart releases the earlier start, which forgets the window: this start keeps it.
    const auto releaseEarlierStart = [hWnd] {
        DDUnInit();
        hDDWnd = hWnd;
    };

    if (bDDUseD3D) {
        if (!DDInitD3D(hWnd, nWidth, nHeight, nBpp, nBackBuffers))
            return false;
    } else if (nDDWindowMode == 0) {
        // The release must come before the new DDCONDATA, since DDUnInit deletes the one in
        // lpDDCon. DDUnInit leaves this flag set, so a later start releases again.
        if (bDDEverStarted)
            releaseEarlierStart();
        lpDDCon = new DDCONDATA();
        if (hWnd)
            hWnd->SetWindowStyle(true);
        if (!DDCheckInitError(DDInitFullScreen(hWnd, nWidth, nHeight, nBpp, nBackBuffers)))
            return false;
    } else if (nDDWindowMode == 1) {
        // The desktop's mode is put back while the earlier DirectDraw object still exists; the
        // release below destroys it.
        if (lpDD)
            lpDD->RestoreDisplayMode();
        if (bDDEverStarted)
            releaseEarlierStart();
        lpDDCon = new DDCONDATA();
        if (!DDCheckInitError(DDInitWindow(hWnd)))
            return false;
    } else {
        // Other window modes get a context but open no window and no device.
        lpDDCon = new DDCONDATA();
    }
    // Reached only when the start succeeded; a failed one returns before the message boxes get the
    // device.
    bDDInitialized = 1;
    bDDEverStarted = 1;
    DisplayState& display = GetDisplayState();
    display.window = hWnd ? hWnd->DialogOwner() : nullptr;  // boxes take it as their owner widget
    display.windowed = nDDWindowMode;
    display.device = &g_DialogBoxDevice;
    display.active = 1;
    return true;
}

void DDUnInit()
{
    if (lpDD) {
        // Surfaces, clipper and palette go before the DirectDraw object that made them, so that
        // its count can reach 0.
        for (int32_t i = 0; lpUserSD && i < nUserSD; ++i)
            DDReleaseSurface(&lpUserSD[i]);
        if (lpDDClipper) {
            lpDDClipper->Release();
            lpDDClipper = nullptr;
        }
        if (lpDDPalette) {
            lpDDPalette->Release();
            lpDDPalette = nullptr;
        }
        DDReleaseSurface(&BackBuffer);
        DDReleaseSurface(&PrimarySD);
        DDReleaseSurface(&FadeSD);
        // Release returns the references still held. More than 0 means that something made from
        // the object was not released, and a box reports it.
        if (lpDD->Release() > 0)
            MessageBoxes().Show(nullptr, kReleaseLeak, "DirectDraw", MB_ICONERROR);
        lpDD = nullptr;
    }
    delete lpDDCon;
    lpDDCon = nullptr;
    if (lpD3D) {
        // The same order for Direct3D: surfaces, then the device, then the interface.
        for (int32_t i = 0; lpUserSD && i < nUserSD; ++i)
            DDReleaseSurface(&lpUserSD[i]);
        DDReleaseSurface(&WorkSD);
        DDReleaseSurface(&VirBackBuffer);
        DDReleaseSurface(&BackBuffer);
        if (lpDevice) {
            lpDevice->Release();
            lpDevice = nullptr;
        }
        lpD3D->Release();
        lpD3D = nullptr;
    }
    // Deleted after the surfaces and the device, so lpDTCon still marks Direct3D mode while they
    // are released.
    delete g_pDTConOwner;
    g_pDTConOwner = nullptr;
    lpDTCon = nullptr;
    // Boxes shown after the release go to the desktop, not to a device that is gone.
    DisplayState& display = GetDisplayState();
    display.inScene = 0;
    display.active = 0;
    display.device = nullptr;
    hDDWnd = nullptr;
}

void BuildUserSurfaceParams(const SurfaceParams* params, DDSURFACEDATA* surfaces, DDSURFACEPARAM* out, int32_t count)
{
    // The three arrays run in parallel: entry i of params and surface i together fill out[i]. A
    // count of 0 writes nothing.
    for (int32_t i = 0; i < count; ++i) {
        const SurfaceParams& in = params[i];
        DDSURFACEPARAM& p = out[i];
        p.szFileName = in.fileName;
        p.bColorKey = in.colorKey;
        p.nDDMemoryType = in.memory;
        p.nD3DMemoryType = in.textureKind;
        // The mirror pointer is read now, so a plain surface must have its lpMirrorSD set before
        // this call.
        p.lpNoDevice = in.plain ? surfaces[i].lpMirrorSD : nullptr;
        // Null stands for no conversion by the game's palette.
        p.lpPalette = in.palConvert ? GamePalette : nullptr;
        p.bOptional = in.optional;
        p.nTileWidth = in.mirrorWidth;
        p.nTileHeight = in.mirrorHeight;
        p.nWidth = in.width;
        p.nHeight = in.height;
    }
}
