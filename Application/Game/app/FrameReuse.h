#pragma once
#include "draw/Surface.h"

#include <cstdint>
#include <vector>

// A scene's picture left on the back buffer from one frame to the next. A frame is
// described by a key of everything its drawing reads (positions, sources with their
// pixel stamps, the drawing states). When the key is the last frame's, nothing else
// wrote on the back buffer since, and drawing that key once over the buffer as it
// stands left it unchanged, drawing it again would leave it unchanged too: it is
// skipped. Only the Direct3D mode's own back buffer is kept so.
class cFrameReuse {
public:
    // True when the back buffer already holds the frame of `key`; false: draw it, then
    // call Drawn.
    bool Begin(const std::vector<uint64_t>& key);
    void Drawn();
    void Forget();
    // Off, every frame is drawn (the pictures are the same either way).
    static void SetEnabled(bool on);

    // Key parts: the states every blit reads, and one source surface.
    static void AddDrawStates(std::vector<uint64_t>& key);
    static void AddSurface(std::vector<uint64_t>& key, const DDSURFACEDATA* sd);

private:
    std::vector<uint64_t> m_Key;
    uint64_t m_nStamp = 0;   // the back buffer's stamp after the last frame drawn; 0 none
    bool m_bSteady = false;  // drawing m_Key over the buffer left it as it was
    bool m_bChecking = false;
    std::vector<uint8_t> m_Before;  // the buffer before a frame drawn to check that
};
