// A BMP file as the game's picture loader reads it.
#include "FuzzSupport.h"
#include "draw/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cBitmapFile bitmap;
    std::string error;
    ReadBitmapBytes(data, size, bitmap, &error, "fuzz.bmp");
    return 0;
}
