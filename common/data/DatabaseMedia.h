#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// Database lists that only name files: "Picture.dat" (bitmaps of the picture command),
// "Sound.dat" (wave files) and "Bgm.dat" (MIDI or ogg music). Each entry is a name, a
// file name relative to the project folder and a flag keeping the name equal to it.
class cEdFileEntry : public DataRecord {
public:
    std::string m_strName;
    int32_t m_bNameFromFile = 0;  // ファイル名と同じ (files from 151, kept from 153)
    std::string m_strFileName;    // パス

    using DataRecord::Load;
    using DataRecord::RegisterFields;
    using DataRecord::Save;
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    // Inline: the lists free thousands of entries at once.
    [[gnu::always_inline]] ~cEdFileEntry() override = default;
    // Declared with the destructor, so that moves stay moves.
    cEdFileEntry(const cEdFileEntry&) = default;
    cEdFileEntry(cEdFileEntry&&) = default;
    cEdFileEntry& operator=(const cEdFileEntry&) = default;
    cEdFileEntry& operator=(cEdFileEntry&&) = default;

protected:
    cEdFileEntry() = default;
};

class cEdPicture final : public cEdFileEntry {
public:
    cEdPicture();
};

class cEdSound final : public cEdFileEntry {
public:
    cEdSound();
};

class cEdBgm final : public cEdFileEntry {
public:
    cEdBgm();
};
