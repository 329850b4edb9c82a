#pragma once
#include <string>

// Temporary files and folders of a save, made beside what they replace. Their names,
// "~pellicor-PID-XXXXXX", have no extension, so no file filter or project reader takes
// them; the PID tells whether the program that made one still runs.

// Creates a temporary file in `linuxFolder` with the usual permissions; returns its
// descriptor (-1 on failure) and its path in `path`.
int CreateTemporaryFile(const std::string& linuxFolder, std::string& path);

// Creates a temporary folder in `linuxFolder`; "" on failure.
std::string CreateTemporaryFolder(const std::string& linuxFolder);

// The folder part of a Linux path ("." for a bare name).
std::string FolderOf(const std::string& linuxPath);

// Removes the temporary files and folders in `linuxFolder` whose program no longer runs.
// Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& linuxFolder);
