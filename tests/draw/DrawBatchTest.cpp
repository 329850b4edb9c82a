// The draw batch: blits are held until the flush and drawn in submission order, or
// with named source surfaces last, and keep the draw state they were made with.
#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kSize = 16;

class DrawBatchTest : public SmallLayerTest, public testing::WithParamInterface<LayerMode> {
protected:
    void SetUp() override {
        SmallLayerTest::SetUp();
        ASSERT_TRUE(StartSmall(GetParam(), kSize, kSize));
        d3d = GetParam().d3d;
        // s shows its positions, t and u one colour each.
        ASSERT_TRUE(Make(s, 8, 8));
        ASSERT_TRUE(Make(t, 8, 8));
        ASSERT_TRUE(Make(u, 8, 8));
        ASSERT_TRUE(Make(dst, kSize, kSize));
        ASSERT_TRUE(WritePositionCodes(s, d3d));
        // Positions (14, 14) and (13, 14) lie outside the 8 x 8 surface s, so neither colour can
        // be mistaken for a pixel of s.
        tCode = PositionCode(nDDBpp, 14, 14, d3d);
        uCode = PositionCode(nDDBpp, 13, 14, d3d);
        ASSERT_TRUE(WritePixels(t, std::vector<uint32_t>(64, tCode)));
        ASSERT_TRUE(WritePixels(u, std::vector<uint32_t>(64, uCode)));
        ASSERT_TRUE(WritePixels(dst, std::vector<uint32_t>(kSize * kSize, 0)));
    }
    // Reads the surface as it is now; an open batch is not flushed by it, which lets a test see
    // that nothing has been drawn yet.
    uint32_t At(int32_t x, int32_t y) { return ReadPixels(dst).at(size_t(y) * kSize + size_t(x)); }
    uint32_t SCode(int32_t x, int32_t y) { return PositionCode(nDDBpp, x, y, d3d); }

    bool d3d = false;
    DDSURFACEDATA s, t, u, dst, rest;
    uint32_t tCode = 0, uCode = 0;
};

// A suite name of its own, so the tests of held blits can be instantiated with the Direct3D modes
// while DrawBatchTest runs in the DirectDraw modes.
class Direct3DBatchTest : public DrawBatchTest {};

TEST_P(Direct3DBatchTest, UnsortedBatchDrawsAtTheFlushInSubmissionOrder) {
    DDBeginBatch(0);
    // Each blit overlaps the one before in a 2 x 2 corner: (5, 5) lies in the first and second,
    // (9, 9) in the second and third. The later one must win there, which fails if requests with
    // the same source are gathered.
    DDBlt(&dst, 0, 0, 6, 6, &s, 0, 0, kBltOpaque);
    DDBlt(&dst, 4, 4, 6, 6, &t, 0, 0, kBltOpaque);
    DDBlt(&dst, 8, 8, 6, 6, &s, 0, 0, kBltOpaque);
    EXPECT_EQ(At(1, 1), 0u) << "nothing is drawn before the flush";
    DDFlushBatch();
    EXPECT_EQ(At(1, 1), SCode(1, 1));
    EXPECT_EQ(At(5, 5), tCode) << "t was drawn after the first s";
    EXPECT_EQ(At(9, 9), SCode(1, 1)) << "the second s was drawn after t";
    EXPECT_EQ(TheDrawBatch().bOpen, 0);
    EXPECT_TRUE(TheDrawBatch().requests.empty());
}

TEST_P(Direct3DBatchTest, SortedBatchDrawsNamedSourcesLastInTheOrderNamed) {
    DDBeginBatch(1);
    DDBatchSourceOrder(&s);
    DDBatchSourceOrder(&t);
    DDBatchSourceOrder(&s);  // named again: keeps its first place
    ASSERT_EQ(TheDrawBatch().order.size(), 2u);
    // Made in the order t, s, u over one spot; drawn u, s, t.
    DDBlt(&dst, 0, 0, 6, 6, &t, 0, 0, kBltOpaque);
    DDBlt(&dst, 2, 2, 6, 6, &s, 0, 0, kBltOpaque);
    DDBlt(&dst, 4, 4, 6, 6, &u, 0, 0, kBltOpaque);
    DDBlt(&dst, 10, 10, 4, 4, &s, 4, 4, kBltOpaque);
    // u was not named, so it is drawn before s and t. Pixel (5, 5) is covered by all three, (7, 7)
    // by s and u, and (9, 9) by u alone. The s blit starts at (2, 2), so (7, 7) shows its position
    // (5, 5).
    DDFlushBatch();
    EXPECT_EQ(At(5, 5), tCode) << "t, named second, is drawn last";
    EXPECT_EQ(At(7, 7), SCode(5, 5)) << "s is drawn over u";
    EXPECT_EQ(At(9, 9), uCode);
    EXPECT_EQ(At(11, 11), SCode(5, 5));
    EXPECT_TRUE(TheDrawBatch().order.empty());
}

TEST_P(Direct3DBatchTest, FlushWithoutRequestsOnlyClosesAndNamingNeedsASortedBatch) {
    DDBeginBatch(0);
    DDBatchSourceOrder(&s);
    EXPECT_TRUE(TheDrawBatch().order.empty()) << "an unsorted batch keeps no order";
    EXPECT_EQ(TheDrawBatch().bOpen, 1);
    DDFlushBatch();
    EXPECT_EQ(TheDrawBatch().bOpen, 0);
    EXPECT_EQ(ReadPixels(dst), std::vector<uint32_t>(kSize * kSize, 0));
    // The flush has closed the batch, so this name must not be kept for a later one.
    DDBatchSourceOrder(&s);
    EXPECT_TRUE(TheDrawBatch().order.empty()) << "no batch is open";
}

TEST_P(Direct3DBatchTest, EachRequestKeepsTheDrawStateOfItsBlit) {
    DDBeginBatch(0);
    DDBlt(&dst, 0, 0, 4, 4, &t, 0, 0, kBltOpaque);
    // The tint is set back before the flush, so a batch that read the state only when drawing
    // would show the middle request untinted.
    DDSetDiffuse(0xFF000000u);  // a black tint in the middle of a run of t
    DDBlt(&dst, 4, 0, 4, 4, &t, 0, 0, kBltOpaque);
    DDResetDiffuse();
    DDBlt(&dst, 8, 0, 4, 4, &t, 0, 0, kBltOpaque);
    ASSERT_EQ(TheDrawBatch().requests.size(), 3u);
    EXPECT_EQ(TheDrawBatch().requests[1].dwDiffuse, 0xFF000000u);
    DDFlushBatch();
    EXPECT_EQ(At(1, 1), tCode);
    EXPECT_EQ(At(9, 1), tCode);
    const uint32_t tinted = At(5, 1);
    EXPECT_NE(tinted, tCode);
    // The mask leaves out the alpha bits and keeps red, green and blue, which must be 0 after the
    // multiplication.
    EXPECT_EQ(tinted & (nDDBpp == 16 ? 0x7FFFu : 0xFFFFFFu), 0u) << "modulated by black";
}

TEST_P(Direct3DBatchTest, ClippedBlitsAreBatchedAfterClipping) {
    DDBeginBatch(0);
    DDBlt(&dst, -2, 12, 6, 6, &s, 0, 0, kBltOpaque);  // clipped left and below
    DDFlushBatch();
    // Two columns are cut on the left, so x = 0 shows source column 2. Rows 12 to 15 take the
    // first four of the six source rows.
    EXPECT_EQ(At(0, 12), SCode(2, 0));
    EXPECT_EQ(At(3, 15), SCode(5, 3));
    EXPECT_EQ(At(4, 12), 0u);
}

TEST_P(Direct3DBatchTest, ARunIsDrawnOnceEvenWhenTheRestingTargetCannotBeSetAgain) {
    // Half-transparent t three times over one spot: each draw darkens what is there, so a
    // request drawn twice shows. The resting target is made a texture that can't be one.
    ASSERT_TRUE(Make(rest, 4, 4, 0, 1, DTMEMORYTYPE_SYSTEM));
    lpDTCon->lpRestTarget = &rest;
    DDSetDiffuse(0x80FFFFFFu);
    DDSetAlphaOp(D3DTOP_MODULATE);
    // These three blits are drawn at once, as no batch is open, and give the reference for the
    // batch at x = 8.
    for (int k = 0; k < 3; ++k)
        DDBlt(&dst, 0, 0, 4, 4, &t, 0, 0, kBltTransparent);
    DDBeginBatch(0);
    for (int k = 0; k < 3; ++k)
        DDBlt(&dst, 8, 0, 4, 4, &t, 0, 0, kBltTransparent);
    DDFlushBatch();
    DDResetDiffuse();
    DDResetAlphaOp();
    // Put back because rest belongs to the fixture and ends with the test, while the context would
    // keep the pointer to it.
    lpDTCon->lpRestTarget = &VirBackBuffer;
    EXPECT_NE(At(1, 1), 0u);
    EXPECT_EQ(At(9, 1), At(1, 1)) << "the batch draws what the three blits draw";
}

TEST_P(DrawBatchTest, DirectDrawBlitsDrawAtOnceAndTheBatchStaysClosed) {
    DDBeginBatch(1);
    DDBatchSourceOrder(&s);
    DDBlt(&dst, 0, 0, 6, 6, &s, 0, 0, kBltOpaque);
    // No flush has happened yet: with DirectDraw, DDBeginBatch opens nothing, and the later flush
    // must leave the picture as it is.
    EXPECT_EQ(At(1, 1), SCode(1, 1));
    EXPECT_EQ(TheDrawBatch().bOpen, 0);
    EXPECT_TRUE(TheDrawBatch().requests.empty());
    DDFlushBatch();
    EXPECT_EQ(At(1, 1), SCode(1, 1));
}

// Direct3D starts at 16 and 32 bits but not at 8, so the 8-bit mode appears just in the DirectDraw
// list.
const LayerMode kD3DModes[] = {{true, 32, "D3D32"}, {true, 16, "D3D16"}};
const LayerMode kDDModes[] = {{false, 32, "DD32"}, {false, 16, "DD16"}, {false, 8, "DD8"}};
INSTANTIATE_TEST_SUITE_P(Modes, Direct3DBatchTest, testing::ValuesIn(kD3DModes), LayerModeName);
INSTANTIATE_TEST_SUITE_P(Modes, DrawBatchTest, testing::ValuesIn(kDDModes), LayerModeName);

}  // namespace
