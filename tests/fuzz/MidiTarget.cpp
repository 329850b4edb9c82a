// A Standard MIDI File as the music player reads it into its stream image.
#include "FuzzSupport.h"
#include "framework/audio/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzInput("Fuzz.mid", data, size);
    cMidiFile midi("Fuzz.mid");
    midi.Division();
    return 0;
}
