#include "play/MessageObj.h"

#include "play/PlayObjects.h"

void cMessageObj::Set(int32_t kind, const std::string& text, int32_t pictureKind, int32_t picture, int32_t frame,
                      int32_t anchor, int32_t cellX, int32_t cellY, int32_t offsetX, int32_t offsetY,
                      int32_t keepInside, int32_t fixed, int32_t displayMode, int32_t displayTime,
                      int32_t countFrozen, int32_t target, int32_t noOpening, int32_t format, int32_t refresh,
                      int32_t refreshPeriod, int32_t frameStyle, int32_t idFlag, int32_t id, int32_t /*reset*/)
{
    m_nKind = kind;
    m_strSource = text;
    m_strText = text;
    m_nPictureKind = pictureKind;
    m_nPicture = picture;
    m_nPictureFrame = frame;
    m_nAnchor = anchor;
    m_nCellX = cellX;
    m_nCellY = cellY;
    m_nOffsetX = offsetX;
    m_nOffsetY = offsetY;
    m_bKeepInside = keepInside;
    m_bFixed = fixed;
    m_nDisplayMode = displayMode;
    m_nTimeLeft = displayTime;
    m_bCountFrozen = countFrozen;
    m_nTarget = target;
    m_bFormat = format;
    m_bRefresh = refresh;
    m_nRefreshPeriod = refreshPeriod;
    m_bFrameStyle = frameStyle;
    m_bIdFlag = idFlag;
    m_nIdValue = id;
    m_bStored = 0;
    m_bOpening = displayMode == 0 && noOpening == 0 ? 1 : 0;
    m_dOpenCount = 0.0;
    if (kind == kMessageText) {
        // Formatting, measuring and rendering belong with the text drawing.
        ReportMissingOperation("message text windows");
        return;
    }
    m_nWidth = kMessagePictureSize;
    m_nHeight = kMessagePictureSize;
}
