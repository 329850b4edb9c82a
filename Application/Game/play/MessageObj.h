#pragma once
#include "draw/Surface.h"

#include <cstdint>
#include <string>

class Font;

// Kinds and the values of a message object that its creators pass.
enum MessageKind : int32_t {
    kMessageText = 1,     // a text window
    kMessagePicture = 2,  // a small picture of a block, character, item, shot or bitmap
    kMessageSymbol = 3,   // the small symbol
};
enum MessageAnchor : int32_t {
    kAnchorAboveTarget = 4,
};
constexpr int32_t kMessageTimed = 2;  // display mode: shown for a display time
constexpr int32_t kMessagePictureSize = 16;

// A window or small picture shown over the stage.
class cMessageObj {
public:
    DDSURFACEDATA* m_pSurface = nullptr;        // rendered text of a text window
    DDSURFACEDATA* m_pSurfaceRecord = nullptr;  // its entry in the message-surface lists
    int32_t m_nKind = 0;
    std::string m_strText;             // shown text
    std::string m_strSource;           // text as the command gave it
    int32_t m_nPictureKind = 0;
    int32_t m_nPicture = 0;
    int32_t m_nPictureFrame = 0;
    int32_t m_bFormat = 0;
    int32_t m_bRefresh = 0;
    int32_t m_nRefreshPeriod = 0;
    int32_t m_bFrameStyle = 0;
    int32_t m_nAnchor = 0;
    int32_t m_nCellX = 0;
    int32_t m_nCellY = 0;
    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bKeepInside = 0;
    int32_t m_nDisplayMode = 0;
    int32_t m_bFixed = 0;
    int32_t m_nStoredX = 0;
    int32_t m_nStoredY = 0;
    int32_t m_bStored = 0;
    int32_t m_bIdFlag = 0;
    int32_t m_nIdValue = 0;
    int32_t m_nTarget = 0;             // m_nId of the target character
    int32_t m_nTimeLeft = 0;
    int32_t m_bCountFrozen = 0;
    int32_t m_bOpening = 0;
    double m_dOpenCount = 0.0;

    // Stores the values. Pictures and symbols are 16 x 16 and have no surface; text
    // windows need the text layout and surfaces of the text drawing.
    void Set(int32_t kind, const std::string& text, int32_t pictureKind, int32_t picture, int32_t frame,
             int32_t anchor, int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY, int32_t keepInside,
             int32_t fixed, int32_t displayMode, int32_t displayTime, int32_t countFrozen, int32_t target,
             int32_t noOpening, int32_t format, int32_t refresh, int32_t refreshPeriod, int32_t frameStyle,
             int32_t idFlag, int32_t id, int32_t reset);

    cMessageObj() = default;
    // The object as Set makes it (not re-set).
    cMessageObj(int32_t kind, const std::string& text, int32_t pictureKind, int32_t picture, int32_t frame,
                int32_t anchor, int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY, int32_t keepInside,
                int32_t fixed, int32_t displayMode, int32_t displayTime, int32_t countFrozen, int32_t target,
                int32_t noOpening, int32_t format, int32_t refresh, int32_t refreshPeriod, int32_t frameStyle,
                int32_t idFlag, int32_t id);

    // The text with its variable references (#C5, #S12_3Z.) replaced by their values.
    static std::string FormatText(const std::string& text);
    // Window size of the shown text: its extent + 2 each way.
    void MeasureText();
    // Adds the window surface to the message-surface lists; false (and a close
    // request) when it cannot be made.
    bool CreateSurface();
    void ReleaseSurface();
    // Draws the shown text into the window surface.
    void Render();
    // One frame; 1 when the object has finished and must be removed.
    int Draw(DDSURFACEDATA* target, int32_t frozen);
    // The screen position of the window this frame; false when its target is gone.
    bool Place(int32_t& x, int32_t& y);
};

// The font of the text windows.
Font* MessageFont();
