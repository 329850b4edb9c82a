#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// The report log ("Report_Editor.txt", "Report_Game.txt") and the error-check log.
// Each line is appended by opening the file to append (never through a symbolic link, nor
// where it has another hard link), writing the line in one call and closing it.

int CreateReportLog(const char* absoluteFileName);
// The program's report log `fileName` in the project folder; where it cannot be written
// there, in the user's state folder ($XDG_STATE_HOME or ~/.local/state, "pellicor/"),
// and where not there either, its lines go to standard error. Answers the log's Linux
// path ("" for standard error); `note` says why it is not in the project folder. The log
// is emptied unless `emptied` is false: then its lines follow those already there.
std::string CreateReportLogOrElsewhere(const char* fileName, std::string& note, bool emptied = true);
// The same for a program's start: the note, when there is one, goes to standard error
// after the program's name, and first into the log where the log is elsewhere.
void StartProgramReportLog(const char* fileName, const char* program, bool emptied = true);
// Appends to the report log from a signal handler (standard error without one).
void AppendToReportLogFromSignal(const char* text, size_t size);
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteLogBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));
int WriteSystemReport();
// The system report without waiting for the clock: the clock is measured on a thread, and
// what the report log receives meanwhile is held and follows the report when the measure
// ends. 1, or 0 when the log cannot be opened.
int StartSystemReport();
// Ends a measure begun by StartSystemReport early (the clock then covers the time so far)
// and writes the report and the held lines; also run at the program's exit.
void FinishSystemReport();
// One log line formatted through the 1024-byte buffer of the log writers (longer lines are cut).
std::string FormatLogLineV(const char* format, va_list args);
const std::string& ReportLogPath();
// A stream to the report log, or null without one: what is written goes to the log in one
// call when the caller closes it.
FILE* OpenReportLogForAppend();

void SetECLog(int enabled, const char* fileName);
int IsECLogEnabled();
void WriteECLog(const char* text);
int WriteECLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// System queries used by the report and by other parts of the programs.
int GetOSName(char* text, int* major = nullptr, int* minor = nullptr);
int IsOSVersionAtLeast(int major, int minor);

struct MemoryStatus {
    uint32_t dwLength = 32;
    uint32_t dwMemoryLoad = 0;
    uint64_t dwTotalPhys = 0;
    uint64_t dwAvailPhys = 0;
    uint64_t dwTotalPageFile = 0;
    uint64_t dwAvailPageFile = 0;
    uint64_t dwTotalVirtual = 0;
    uint64_t dwAvailVirtual = 0;
};
void GetMemoryStatus(MemoryStatus& status);
uint64_t GetFreePhysMemory();

struct CPUInfo {
    char brand[256] = {};
    char vendor[256] = {};
    int32_t mmx = 0;
    int32_t sse = 0;
    int32_t sse2 = 0;
    int32_t amd3dnow = 0;
    int32_t amd3dnowExt = 0;
    double clock = 0.0;
};
void GetCPUName(CPUInfo& info);
double MeasureCPUClock();

// Free bytes for the caller on the folder's file system (none = current folder),
// capped at 2147483647; 0 when it cannot be read.
int32_t GetDiskFreeBytes(const char* rootPath = nullptr);
