#include "play/RunningStage.h"
#include "globals/GameGlobals.h"

#include "draw/Surface.h"
#include "play/PictureObj.h"

#include <gtest/gtest.h>

namespace {

// A picture shown for `time` frames (display mode 2) on `layer`, with its surface
// record named `name`.
void AddPicture(PlayScene& scene, int32_t layer, int32_t time, const char* name)
{
    scene.m_Pictures.emplace_back(1, 0.0, 0.0, 8, 8, 0, layer, 100, 2, time, 0, 0, 0);
    Off_Pic.surfaces.emplace_back();
    DDSURFACEPARAM param;
    param.szFileName = name;
    Off_Pic.params.push_back(param);
}

TEST(PictureList, EndedPicturesLeaveAllThreeListsAndReleaseClearsThem)
{
    RunningStage stage;
    PlayScene& scene = stage.scene;
    AddPicture(scene, 0, 0, "a");
    AddPicture(scene, 1, 0, "b");
    AddPicture(scene, 0, 0, "c");

    // Pictures of the other layer are left alone; those whose time ran out go.
    scene.DrawPictures(nullptr, 0, 0);
    ASSERT_EQ(scene.m_Pictures.size(), 1u);
    EXPECT_EQ(scene.m_Pictures.front().m_nLayer, 1);
    ASSERT_EQ(Off_Pic.surfaces.size(), 1u);
    ASSERT_EQ(Off_Pic.params.size(), 1u);
    EXPECT_EQ(Off_Pic.params.front().szFileName, "b");

    AddPicture(scene, 0, 5, "d");
    ReleasePictures(scene);
    EXPECT_TRUE(scene.m_Pictures.empty());
    EXPECT_TRUE(Off_Pic.surfaces.empty());
    EXPECT_TRUE(Off_Pic.params.empty());
}

}  // namespace
