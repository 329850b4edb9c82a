#pragma once
// Shared by the fuzzing targets and their seed maker.
#include <cstddef>
#include <cstdint>
#include <string>

// The libFuzzer entry every target defines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Makes a private folder the current directory (the project folder the readers see),
// silences message boxes and the closing hook, once per process; then writes the bytes
// to `name` there.
void WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size);

// The file names of the targets that read through pellicor-roundtrip's kinds; with more
// than one name, the first input byte chooses the name (and so the kind).
inline constexpr const char* kStageFiles[] = {"Stage.vekm_680"};
inline constexpr const char* kStagePaletteFiles[] = {"Stage.vekp"};
inline constexpr const char* kCommonPaletteFiles[] = {"CommonPalette.vekc"};
inline constexpr const char* kWorldMapFiles[] = {"WorldMap.dat"};
inline constexpr const char* kGValInfoFiles[] = {"GValInfo.dat"};
inline constexpr const char* kSystemDataFiles[] = {"System.dat"};
inline constexpr const char* kDatabaseFiles[] = {"AnimeSet.dat",    "Anime.dat",  "Bmp_CharaExc.dat", "SwordType.dat",
                                                 "Effect.dat",      "CharaEffect.dat", "ScrEffect.dat", "Picture.dat",
                                                 "Sound.dat",       "Bgm.dat"};
inline constexpr const char* kEditorFiles[] = {"EditConfig.dat", "PrjOption.dat"};
inline constexpr const char* kSaveDataFiles[] = {"Story01.dat", "Challenge.dat", "Option.dat"};
inline constexpr const char* kReplayFiles[] = {"Stage.vekr_680"};
inline constexpr const char* kKeyConfigFiles[] = {"KeyConfig.dat"};
