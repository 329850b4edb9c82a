// The stage's picture sets loaded from the database: a readable file fills its
// surfaces, a missing one is written to the report log and left empty.
#include "PlayDrawFixture.h"

#include "play/StageResources.h"

#include <gtest/gtest.h>

namespace {

// The tests overwrite tables in the global Database, so the whole of it is copied first and put
// back afterwards. The copy is taken before any test changes a table.
class PictureSetTest : public PlayDrawTest {
protected:
    void SetUp() override
    {
        PlayDrawTest::SetUp();
        saved = Database;
        StartLayer();
        // The 64 by 32 size is what the tests look for to tell a loaded surface from an empty one.
        std::vector<uint8_t> indices(64 * 32, 9);
        WriteFile("fx.bmp", MakeBmp8(64, 32, indices, {0, 0x102030}));
    }
    void TearDown() override
    {
        // Both global sets are emptied while the drawing layer is still up, before the base
        // TearDown.
        ResizePictureSet(EffectSurfaces, 0);
        ResizePictureSet(CharaSpecialSurfaces, 0);
        Database = saved;
        PlayDrawTest::TearDown();
    }
    cDatabase saved;
};

TEST_F(PictureSetTest, EffectPicturesInTwoFormsAndMissingFilesLogged)
{
    Database.m_Effects.assign(3, cEdEffect());
    Database.m_Effects[1].m_strFileName = "fx.bmp";
    Database.m_Effects[2].m_strFileName = "missing.bmp";
    LoadEffectImages();
    // Entry 0 gets no surfaces: (3 - 1) entries * 2 forms = 4, with entry n starting at 2 * (n -
    // 1). The missing file keeps its two slots.
    ASSERT_EQ(EffectSurfaces.surfaces.size(), 4u);
    EXPECT_EQ(EffectSurfaces.surfaces[0].nWidth, 64);
    EXPECT_EQ(EffectSurfaces.surfaces[1].nHeight, 32);
    EXPECT_EQ(EffectSurfaces.surfaces[2].lpDDPart, nullptr);
    EXPECT_EQ(EffectSurfaces.surfaces[3].lpDDPart, nullptr);
    // "エフェクト missing.bmp 読み込み失敗！", once for each form.
    const std::string line = "\x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67 missing.bmp "
                             "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49";
    const std::string log = ReportLog();
    // The second search starts one past the first hit, so it can't find the same line again.
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(line, first + 1), std::string::npos);

    // Loading again releases the previous set first.
    Database.m_Effects.resize(2);
    LoadEffectImages();
    EXPECT_EQ(EffectSurfaces.surfaces.size(), 2u);
}

TEST_F(PictureSetTest, SpecialBitmapsFillFourSurfacesAnEntry)
{
    Database.m_BmpCharaExcs.assign(2, cEdBmpCharaExc());
    Database.m_BmpCharaExcs[1].m_strFileName = "fx.bmp";
    LoadCharaSpecialImages();
    ASSERT_EQ(CharaSpecialSurfaces.surfaces.size(), 4u);
    for (const DDSURFACEDATA& sd : CharaSpecialSurfaces.surfaces)
        EXPECT_EQ(sd.nWidth, 64);
    cSpriteSrc src;
    src.Select(kUsePicture, kSpriteSpecial, 1, 1, nullptr, 0);
    // Entry 1 owns surfaces 0 to 3, and the third is chosen here; sx 32 is the right half of the
    // 64-dot picture.
    EXPECT_EQ(src.pChosen, &CharaSpecialSurfaces.surfaces[2]);
    EXPECT_EQ(src.sx, 32);
}

}  // namespace
