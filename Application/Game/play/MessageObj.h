#pragma once
#include <cstdint>
#include <string>

struct DDSURFACEDATA;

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
    // The shown text from `text` with its variable references replaced.
    void FormatText(const std::string& text);
    // The window size of the shown text (text extent + 2).
    void MeasureText();
    // Releases the window surface and its entry in the message-surface lists.
    void Release();
};
