#pragma once
#include "framework/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The game's writers on top of the framework's report log: start-up error reports,
// the display part of the system report with its device report, the display level
// check of the Direct3D start-up and the video memory query.

// A line to the report log and the error-check log, shown in an error box too (also
// where the report log cannot be opened: 0 then).
int WriteLogAll(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line to the error-check log (when it is on), then a close request to `window`
// (the main window at every call, closed through the program's close hook).
void WriteECLogAndClose(WindowRef window, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The system's display diagnostics (the DxDiag provider's stand-in): a tree of named
// containers with text and flag properties, children in their enumeration order.
struct DxDiagChild;
struct DxDiagContainer {
    std::map<std::string, std::string> strings;
    std::map<std::string, bool> flags;
    std::vector<DxDiagChild> children;

    const DxDiagContainer* Child(const std::string& name) const;
    // A text property that exists and is not empty.
    bool GetNonEmptyString(const std::string& name, std::string& value) const;
};

struct DxDiagChild {
    std::string name;
    DxDiagContainer container;
};

class IDxDiagProvider {
public:
    virtual ~IDxDiagProvider() = default;
    // The root container ("DxDiag_SystemInfo", "DxDiag_DisplayDevices", ...); false
    // when the diagnostics cannot be read.
    virtual bool GetRootContainer(DxDiagContainer& root) = 0;
};

// Not owned; none: the provider is missing.
void SetDxDiagProvider(IDxDiagProvider* provider);

// Appends the display report; 0 when the report log cannot be opened.
int WriteDisplayReport(int dumpCaps);
// Appends the device report (Direct3D only) to the open log; 0 without Direct3D.
int WriteDxDiagReport(FILE* file, int dumpCaps);
// The display level of the first display device; 99999 when it cannot be read.
int32_t GetDirectXVersion();
// Free and total video memory in whole megabytes (0 without DirectDraw).
void GetVideoMemoryMB(int32_t& free, int32_t& total);
