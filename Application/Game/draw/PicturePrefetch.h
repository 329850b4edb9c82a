#pragma once
#include <string>
#include <vector>

struct cBitmapFile;

// Pictures read on threads of their own ahead of their use: the first read of each of
// them through the surfaces takes the picture from here (waiting while it is still
// being read); a file that could not be read is read again there, which reports it.
// The same files again, while they are read ahead and none is taken, keep their reads.
void PrefetchPictures(const std::vector<std::string>& storedPaths);
// True with the picture of `storedPath` moved into `picture` when it was read ahead and
// not taken yet.
bool TakePrefetchedPicture(const std::string& storedPath, cBitmapFile& picture);
// Waits for the reading threads and drops the pictures not taken; never while a picture
// is being taken.
void EndPicturePrefetch();
