#pragma once
#include "sound/GameReport.h"

// The display diagnostics from SDL: the SDL version and video driver as the system
// information, one display device per SDL display. The drawing is done in software,
// so no display reports hardware acceleration; its Direct3D level is 9.
class SdlDxDiag : public IDxDiagProvider {
public:
    bool GetRootContainer(DxDiagContainer& root) override;
};
