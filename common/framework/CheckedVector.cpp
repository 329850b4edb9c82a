/*
 * Reports a bad list index to both logs and to NoteFailure, then calls the installed close hook.
 * The report can be fetched once through TakeBadIndexReport while that hook runs.
 */
#include "framework/CheckedVector.h"

#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"

namespace {
FatalCloseHook g_closeHook;
std::string g_pendingReport;
}

void SetFatalCloseHook(FatalCloseHook hook)
{
    g_closeHook = std::move(hook);
}

void RequestFatalClose()
{
    if (g_closeHook)
        g_closeHook();
}

void ReportBadIndex(char listKind, int32_t position, int32_t size, int32_t elementSize)
{
    std::string report = listKind == 'L' ? FormatString("err L[%d] ( %d , %d )", position, size, elementSize)
                                         : FormatString("err V[%d] ( %d , %d )", position, size, elementSize);
    WriteECLog(report.c_str());
    WriteLog("%s", report.c_str());
    NoteFailure(report);
    // Set before the hook so it can take the text, and cleared afterwards in case it did not.
    g_pendingReport = report;
    RequestFatalClose();
    g_pendingReport.clear();
}

std::string TakeBadIndexReport()
{
    std::string report;
    report.swap(g_pendingReport);
    return report;
}
