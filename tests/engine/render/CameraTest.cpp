#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderScene.h"
#include "tests/support/Harness.h"

using namespace sb;

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCameraOnAnActiveObject) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
        { "name": "Untagged", "components": [{ "type": "Camera" }] },
        { "name": "Off", "tag": "MainCamera", "components": [{ "type": "Camera", "enabled": false }] },
        { "name": "Asleep", "tag": "MainCamera", "active": false, "components": [{ "type": "Camera" }] },
        { "name": "First", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Second", "tag": "MainCamera", "components": [{ "type": "Camera" }] } ] })"),
              "");
    EXPECT_EQ(Camera::main(), h.get<Camera>("First"));
    h.get<Camera>("Off")->setEnabled(true);
    EXPECT_EQ(Camera::main(), h.get<Camera>("Off"));
    h.find("Off")->setActive(false);
    h.find("First")->setActive(false);
    EXPECT_EQ(Camera::main(), h.get<Camera>("Second"));
    h.find("Second")->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The view camera needs no tag.
    EXPECT_EQ(h.scene().system<RenderScene>().viewCamera(), h.get<Camera>("Untagged"));
}

TEST(Camera, ViewLooksAlongTheObjectsForwardAxis) {
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
        { "name": "Eye", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [{ "type": "Camera" }] } ] })"),
              "");
    auto* cam = h.get<Camera>("Eye");
    Mat4 vp = cam->projectionMatrix(16.0f / 9.0f) * cam->viewMatrix();
    // A point 5 m along the forward axis (+X after a right turn) lands in the middle of the view,
    // one to its right lands right of the middle, and one behind is clipped.
    auto project = [&](Vec3 p) { return vp * Vec4(p, 1); };
    Vec4 ahead = project({6, 2, 3});
    EXPECT_GT(ahead.w, 0);
    EXPECT_NEAR(ahead.x / ahead.w, 0, 1e-5f);
    EXPECT_NEAR(ahead.y / ahead.w, 0, 1e-5f);
    Vec4 right = project({6, 2, 2});  // +X forward, so right is -Z
    EXPECT_GT(right.x / right.w, 0.1f);
    Vec4 up = project({6, 3, 3});
    EXPECT_GT(up.y / up.w, 0.1f);
    EXPECT_LT(project({-4, 2, 3}).w, 0);
}
