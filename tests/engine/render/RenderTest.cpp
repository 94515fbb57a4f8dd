// Offscreen drawing checked by its pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "tests/engine/render/Offscreen.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::brightness;
using sb::test::draw;
using sb::test::Frame;
using sb::test::offscreen;

namespace {

// A grey wall 4 m in front of the camera, lit by a lamp between them.
const char* kLitWall = R"({
  "settings": { "ambientLight": [0.05, 0.05, 0.05], "background": [0, 0, 0] },
  "objects": [
    { "name": "Camera", "tag": "MainCamera", "position": [0, 1, -3], "components": [{ "type": "Camera" }] },
    { "name": "Wall", "position": [0, 1, 1], "scale": [8, 6, 0.2],
      "components": [{ "type": "MeshRenderer", "color": [0.8, 0.8, 0.8] }] },
    { "name": "Lamp", "position": [0, 1, -0.5], "components": [{ "type": "Light", "range": 6, "intensity": 1 }] },
    { "name": "Volume", "components": [{ "type": "PostProcessVolume" }] }
  ] })";

}  // namespace

TEST(Render, LightSwitchedOffDarkensWhatItLit) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(kLitWall), "");
    auto* lamp = h.get<Light>("Lamp");
    float on = brightness(draw(h).centre());
    lamp->setEnabled(false);
    float off = brightness(draw(h).centre());
    lamp->setEnabled(true);
    float again = brightness(draw(h).centre());
    EXPECT_GT(on, 0.3f);
    // With the lamp off, just the ambient light is left: 0.05 * 0.8 = 0.04 on this wall, well
    // under 30% of the lit value, which is at least 0.09.
    EXPECT_LT(off, on * 0.3f);
    // The picture must return to the same value, so switching the lamp off and on leaves nothing
    // behind in the renderer.
    EXPECT_FLOAT_EQ(again, on);
    // Deactivating the lamp's object puts it out too.
    h.find("Lamp")->setActive(false);
    EXPECT_FLOAT_EQ(brightness(draw(h).centre()), off);
}

TEST(Render, LightColourTintsWhatItLights) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(kLitWall), "");
    struct Case {
        Color light;
        int channel;
    } cases[] = {{Color::red(), 0}, {Color::green(), 1}, {{0, 0, 1, 1}, 2}};
    for (const Case& c : cases) {
        // The colour is changed on the live component, so the next frame has to pick it up without
        // a reload.
        h.get<Light>("Lamp")->color = c.light;
        Color px = draw(h).centre();
        float channels[3] = {px.r, px.g, px.b};
        for (int i = 0; i < 3; ++i)
            if (i != c.channel) {
                // The other channels are not black, as the grey ambient light reaches them too,
                // hence a margin and not a test for zero.
                EXPECT_GT(channels[c.channel], channels[i] + 0.2f) << "channel " << c.channel;
            }
    }
}

TEST(Render, EachKindOfLightReachesWhereItShines) {
    // The camera looks at a wide wall 4 m ahead; each light is tried alone. Points: the middle of
    // the view, and 30 degrees to the right (outside a 20-degree spot cone).
    struct Case {
        // Fields pasted into the light's JSON. The spot angle is the full cone: 20 degrees reach
        // 10 to each side and miss the point at 30, while 90 degrees reach 45 and cover it.
        const char* light;
        bool middleLit, sideLit;
    } cases[] = {
        {R"("lightType": "Spot", "spotAngle": 20, "range": 10)", true, false},
        {R"("lightType": "Spot", "spotAngle": 90, "range": 10)", true, true},
        {R"("lightType": "Point", "range": 10)", true, true},
        {R"("lightType": "Point", "range": 3)", false, false},  // short of the wall
        {R"("lightType": "Directional")", true, true},
    };
    for (const Case& c : cases) {
        test::Harness h(offscreen());
        // Camera and light share the origin and look along +Z. The wall's centre is at 4.1 and it
        // is 0.2 thick, so its face is at 4 m: beyond a range of 3 and within one of 10, even at
        // the side point, 4 / cos 30 = 4.6 m away. Ambient light is zero, so brightness on the
        // wall comes from the light under test.
        std::string scene = std::string(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
            { "name": "Wall", "position": [0, 0, 4.1], "scale": [40, 10, 0.2], "components": [{ "type": "MeshRenderer" }] },
            { "name": "Light", "components": [{ "type": "Light", )") + c.light + R"( }] } ] })";
        ASSERT_EQ(h.loadSceneText(scene), "");
        Frame f = draw(h);
        // 30 degrees right of the middle: tan 30 / (tan 30 * 16 / 9) of the half width.
        const int side = 640 + 360;
        // Comparing two booleans checks both directions: a light that should reach must, and one
        // that should not must stay dark.
        EXPECT_EQ(brightness(f.centre()) > 0.05f, c.middleLit) << c.light;
        EXPECT_EQ(brightness(f.at(side, 360)) > 0.05f, c.sideLit) << c.light;
    }
}

TEST(Render, AnObjectGetsTheLightsThatReachItBeforeBrighterOnesThatDoNot) {
    // The camera looks at an object 4 m ahead, lit by one weak lamp, and eight brighter lights
    // come near it but cannot light it: each would otherwise take one of the object's eight
    // places before the lamp.
    const char* wideWall = R"("position": [0, 0, 4.1], "scale": [40, 10, 0.2])";
    const char* smallBox = R"("position": [0, 0, 4])";
    const char* nearLamp = R"("position": [0, 0, 3], "components": [{ "type": "Light", "range": 3, "intensity": 0.5 }])";
    struct Case {
        const char* what;
        const char* object;  // where the lit object is and its size
        const char* lamp;    // the weak lamp that lights it
        const char* others;  // each of the eight that do not
    } cases[] = {
        {"lights out of reach of the wall's face, though inside its bounding sphere", wideWall, nearLamp,
         R"("position": [0, 0, -10], "components": [{ "type": "Light", "range": 12, "intensity": 3 }])"},
        {"spots behind the wall's face", wideWall, nearLamp,
         R"("position": [0, 0, 3.5], "rotation": [0, 180, 0],
            "components": [{ "type": "Light", "lightType": "Spot", "spotAngle": 30, "range": 10, "intensity": 3 }])"},
        {"spots whose cones pass beside the box, lit by a spot", smallBox,
         R"("position": [0, 0, 0.5],
            "components": [{ "type": "Light", "lightType": "Spot", "spotAngle": 30, "range": 6, "intensity": 1 }])",
         R"("position": [3, 0, 0],
            "components": [{ "type": "Light", "lightType": "Spot", "spotAngle": 30, "range": 10, "intensity": 3 }])"},
    };
    for (const Case& c : cases) {
        test::Harness h(offscreen());
        std::string scene = std::string(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
            { "name": "Object", )") + c.object + R"(, "components": [{ "type": "MeshRenderer" }] },
            { "name": "Lamp", )" + c.lamp + "}";
        for (int i = 0; i < 8; ++i) scene += R"(, { "name": "Other)" + std::to_string(i) + R"(", )" + c.others + "}";
        ASSERT_EQ(h.loadSceneText(scene + "] }"), "") << c.what;
        EXPECT_GT(brightness(draw(h).centre()), 0.2f) << c.what;
    }
}

TEST(Render, AWideWallIsLitPartByPartWithoutSeams) {
    // A wall 40 m wide, 4 m ahead and textured in squares of half a metre, seen at a slant so
    // its parts (of about five metres) lie side by side across the view.
    auto scene = [](const std::string& lights) {
        return R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "rotation": [0, 50, 0], "components": [{ "type": "Camera" }] },
            { "name": "Wall", "position": [0, 0, 4.1], "scale": [40, 10, 0.2],
              "components": [{ "type": "MeshRenderer", "tileSize": 0.5 }] })" + lights + "] }";
    };
    Texture checker(2, 2, Color::white());
    checker.setPixel(0, 0, Color(0.2f, 0.2f, 0.2f, 1));
    checker.setPixel(1, 1, Color(0.2f, 0.2f, 0.2f, 1));
    auto drawWith = [&](const std::string& lights) {
        test::Harness h(offscreen());
        EXPECT_EQ(h.loadSceneText(scene(lights)), "");
        h.get<MeshRenderer>("Wall")->texture = std::make_shared<Texture>(checker);
        return draw(h);
    };
    // One light draws the wall whole; three of a third each reach it, so it is drawn in parts:
    // the picture is the same, with no crack or jump in the squares where the parts meet.
    std::string third = R"(, { "name": "Sun", "rotation": [0, 20, 0], "components": [{ "type": "Light",
                           "lightType": "Directional", "intensity": 0.333333 }] })";
    Frame whole = drawWith(R"(, { "name": "Sun", "rotation": [0, 20, 0], "components": [{ "type": "Light",
                              "lightType": "Directional", "intensity": 1 }] })");
    Frame parts = drawWith(third + third + third);
    float worst = 0;
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 1280; ++x) worst = std::max(worst, std::abs(brightness(whole.at(x, y)) - brightness(parts.at(x, y))));
    EXPECT_GT(brightness(whole.centre()), 0.1f);
    EXPECT_LT(worst, 3 / 255.0f);

    // Eight bright lamps near the wall's left end and a weak one near its right: the right end
    // gets the weak lamp though the wall as a whole has nine lights and room for eight.
    std::string lamps;
    for (int i = 0; i < 8; ++i)
        lamps += R"(, { "name": "Bright)" + std::to_string(i) + R"(", "position": [-15, 0, 3], "components": [{ "type": "Light", "range": 4, "intensity": 3 }] })";
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "position": [15, 0, 0], "components": [{ "type": "Camera" }] },
        { "name": "Wall", "position": [0, 0, 4.1], "scale": [40, 10, 0.2], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Weak", "position": [15, 0, 3], "components": [{ "type": "Light", "range": 3, "intensity": 0.5 }] })" +
                                  lamps + "] }"),
              "");
    EXPECT_GT(brightness(draw(h).centre()), 0.2f);
}

TEST(Render, TextureIsMultipliedByTheColour) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "ambientLight": [1, 1, 1] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Wall", "position": [0, 0, 2], "scale": [10, 10, 0.1],
          "components": [{ "type": "MeshRenderer", "color": [1, 1, 0.5] }] } ] })"),
              "");
    // Full white ambient light and no lamp show the surface colour as it is: (0, 1, 1) times (1,
    // 1, 0.5) gives (0, 1, 0.5).
    auto texture = std::make_shared<Texture>(2, 2, Color(0, 1, 1, 1));
    h.get<MeshRenderer>("Wall")->texture = texture;
    Color px = draw(h).centre();
    EXPECT_NEAR(px.r, 0, 0.01f);
    EXPECT_NEAR(px.g, 1, 0.01f);
    EXPECT_NEAR(px.b, 0.5f, 0.01f);
}

TEST(Render, RedVignetteReddensTheCornersOnly) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(kLitWall), "");
    Frame before = draw(h);
    // The volume names no shared profile, so profile() makes an empty one and the vignette has to
    // be added before it can be set. The reference edits that profile in place.
    Vignette& v = h.get<PostProcessVolume>("Volume")->profile()->addVignette();
    v.intensity = 1;
    v.color = Color::red();
    Frame after = draw(h);
    // Two pixels in from the edges: 1279 - 2 = 1277 and 719 - 2 = 717.
    for (auto [x, y] : {std::pair{2, 2}, {1277, 2}, {2, 717}, {1277, 717}}) {
        EXPECT_GT(after.at(x, y).r, before.at(x, y).r + 0.5f) << x << "," << y;
        // Green must fall as well, so the corner turns to the vignette's colour and does not
        // merely gain red.
        EXPECT_LT(after.at(x, y).g, 0.1f) << x << "," << y;
    }
    EXPECT_NEAR(after.centre().r, before.centre().r, 0.02f);
    EXPECT_NEAR(after.centre().g, before.centre().g, 0.02f);
}

TEST(Render, PostExposureOfOneStopDoublesTheImage) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(kLitWall), "");
    // A dim spot off the lamp's centre, so doubling stays below white.
    const int x = 1000, y = 360;
    float before = draw(h).luminance(x, y);
    h.get<PostProcessVolume>("Volume")->profile()->addColorAdjustments().postExposure = 1;
    float after = draw(h).luminance(x, y);
    // These bounds keep the comparison meaningful. Near black, doubling would be lost in the
    // tolerance; above 0.5, the doubled value would be cut off at 1. At 0.45 it reaches 0.9.
    ASSERT_GT(before, 0.05f);
    ASSERT_LT(before, 0.45f);
    EXPECT_NEAR(after, before * 2, 0.02f);
    // The block added above is still in the volume's own profile, so it is fetched and not added
    // again. Minus one stop halves the image: 2^-1 = 0.5.
    h.get<PostProcessVolume>("Volume")->profile()->colorAdjustments()->postExposure = -1;
    EXPECT_NEAR(draw(h).luminance(x, y), before / 2, 0.02f);
    // A volume switched off applies nothing.
    h.get<PostProcessVolume>("Volume")->setEnabled(false);
    EXPECT_NEAR(draw(h).luminance(x, y), before, 0.005f);
}

TEST(Render, ScreenshotFromAnInputScriptIsWrittenTopRowFirst) {
    test::TempDir shots;
    test::HarnessOptions o;
    // Naming a screenshot folder is enough to make the harness draw; renderOffscreen is not set
    // here.
    o.screenshotDir = shots.path().string();
    test::Harness h(o);
    // Blue sky above, a glowing red floor below the horizon.
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "background": [0, 0, 1] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "position": [0, 1, 0], "components": [{ "type": "Camera" }] },
        { "name": "Floor", "scale": [100, 1, 100],
          "components": [{ "type": "MeshRenderer", "mesh": "Plane", "color": [0, 0, 0], "emission": [1, 0, 0] }] } ] })"),
              "");
    // A script line holds the time in seconds, the command and the file name without its
    // extension. The five frames below have to run past 0.05 s for the shot to be taken.
    h.play("0.05 screenshot hall\n");
    h.step(5);
    std::string file = shots.file("hall.png");
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture png;
    std::string error;
    ASSERT_TRUE(png.decode(bytes, error)) << error;
    EXPECT_EQ(png.width(), 1280);
    EXPECT_EQ(png.height(), 720);
    // OpenGL hands back the bottom row first, so a picture written without flipping would have red
    // here and blue below.
    EXPECT_EQ(png.pixel(640, 10), Color(0, 0, 1, 1));
    EXPECT_EQ(png.pixel(640, 710), Color(1, 0, 0, 1));
}

TEST(Render, CameraOfHighestDepthDrawsAndASwitchedOnOneTakesOver) {
    test::Harness h(offscreen());
    // The red wall ahead of the player's camera, the green one behind, where the other looks.
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
        { "name": "Player", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Cutscene", "active": false, "rotation": [0, 180, 0], "components": [{ "type": "Camera" }] },
        { "name": "Red", "position": [0, 0, 5], "scale": [20, 20, 1],
          "components": [{ "type": "MeshRenderer", "color": [0, 0, 0], "emission": [1, 0, 0] }] },
        { "name": "Green", "position": [0, 0, -5], "scale": [20, 20, 1],
          "components": [{ "type": "MeshRenderer", "color": [0, 0, 0], "emission": [0, 1, 0] }] } ] })"),
              "");
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1);
    EXPECT_EQ(draw(h).centre(), red);
    // The player's camera switched off as a component, the cut-scene camera's object activated.
    h.get<Camera>("Player")->setEnabled(false);
    h.find("Cutscene")->setActive(true);
    EXPECT_EQ(draw(h).centre(), green);
    // The cut-scene camera carries no MainCamera tag, so main() finds none although the view is
    // drawn. Drawing must therefore not depend on main().
    EXPECT_EQ(Camera::main(), nullptr);
    // Back again.
    h.find("Cutscene")->setActive(false);
    h.get<Camera>("Player")->setEnabled(true);
    EXPECT_EQ(draw(h).centre(), red);
    // Both on: the higher depth wins, whichever was switched on last.
    h.find("Cutscene")->setActive(true);
    // Below the player's default depth, so this camera loses although it was switched on last.
    h.get<Camera>("Cutscene")->depth = -1;
    EXPECT_EQ(draw(h).centre(), red);
    h.get<Camera>("Cutscene")->depth = 1;
    EXPECT_EQ(draw(h).centre(), green);
}

TEST(Render, FogTurnsDistantSurfacesToItsColour) {
    struct Case {
        const char* fog;
        // The walls glow pure red and have no blue, so the blue channel of a pixel reads directly
        // as the share of fog. The near wall is about 2 m away, where linear fog just starts.
        // Density fog grows with the square of distance: 1 - exp(-(0.1 * 2)^2) = 0.04. At 60 m
        // both are complete.
        float nearFogAmount, farFogAmount;  // of the fog colour in the near and the far wall
    } cases[] = {
        {R"({ "color": [0, 0, 1], "start": 2, "end": 20 })", 0.0f, 1.0f},
        {R"({ "color": [0, 0, 1], "density": 0.1 })", 0.04f, 1.0f},
    };
    for (const Case& c : cases) {
        test::Harness h(offscreen());
        std::string scene = std::string(R"({ "settings": { "fog": )") + c.fog + R"( }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
            { "name": "Near", "position": [-1, 0, 2], "scale": [2, 2, 0.1],
              "components": [{ "type": "MeshRenderer", "color": [0, 0, 0], "emission": [1, 0, 0] }] },
            { "name": "Far", "position": [1, 0, 60], "scale": [200, 200, 0.1],
              "components": [{ "type": "MeshRenderer", "color": [0, 0, 0], "emission": [1, 0, 0] }] } ] })";
        ASSERT_EQ(h.loadSceneText(scene), "");
        Frame f = draw(h);
        // The near wall ends at x = 0, the middle of the view, so column 300 falls on it and
        // column 1100 passes it to hit the far wall.
        EXPECT_NEAR(f.at(300, 360).b, c.nearFogAmount, 0.03f) << c.fog;
        EXPECT_NEAR(f.at(1100, 360).b, c.farFogAmount, 0.03f) << c.fog;
    }
}

TEST(Render, UiOverlayDrawsOverTheViewAndFollowsItsTexture) {
    test::Harness h(offscreen());
    // A 100-pixel picture in the top-left corner of the screen.
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "background": [0, 0, 1] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Canvas", "components": [{ "type": "Canvas", "referenceResolution": [1280, 720] }], "children": [
          { "name": "Picture", "components": [{ "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
              "pivot": [0, 1], "sizeDelta": [100, 100] }, { "type": "Image" }] } ] } ] })"),
              "");
    // A child is found by its path from the root. The reference resolution equals the frame size,
    // so one canvas unit is one pixel. Anchors count upward, with y = 1 at the top, while pixel
    // rows count down from there.
    auto* image = h.get<Image>("Canvas/Picture");
    auto picture = std::make_shared<Texture>(4, 4, Color::red());
    image->sprite = picture;
    Frame f = draw(h);
    EXPECT_EQ(f.at(50, 50), Color(1, 0, 0, 1));
    EXPECT_EQ(f.at(50, 150), Color(0, 0, 1, 1));
    EXPECT_EQ(f.at(150, 50), Color(0, 0, 1, 1));
    // A changed picture is uploaded again.
    picture->resize(4, 4, Color::green());
    // The same Texture object got new content at the same size, so comparing pointers or
    // dimensions would not reveal the change.
    EXPECT_EQ(draw(h).at(50, 50), Color(0, 1, 0, 1));
    // A picture no longer drawn is gone from the screen.
    image->setEnabled(false);
    EXPECT_EQ(draw(h).at(50, 50), Color(0, 0, 1, 1));
}

TEST(Render, PictureDrawnByAnEarlierEngineIsUploadedAgain) {
    // Pictures may outlive an engine (a font atlas is baked once a process); its GL name from
    // the old context means nothing in the new one.
    auto picture = std::make_shared<Texture>(4, 4, Color::red());
    // There is no camera in this scene: the canvas has to be drawn without one.
    const char* scene = R"({ "settings": { "background": [0, 0, 1] }, "objects": [
        { "name": "Canvas", "components": [{ "type": "Canvas", "referenceResolution": [1280, 720] }], "children": [
          { "name": "Picture", "components": [{ "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
              "pivot": [0, 1], "sizeDelta": [100, 100] }, { "type": "Image" }] } ] } ] })";
    // The picture is created outside the loop and the harness inside it, so the second run meets a
    // texture that was already uploaded in a context now gone. Reusing the old name would show
    // something other than red.
    for (int run = 0; run < 2; ++run) {
        test::Harness h(offscreen());
        ASSERT_EQ(h.loadSceneText(scene), "");
        h.get<Image>("Canvas/Picture")->sprite = picture;
        EXPECT_EQ(draw(h).at(50, 50), Color(1, 0, 0, 1)) << "run " << run;
    }
}

TEST(Render, ShadersBuildAndDrawOnGles) {
    // Set before the harness is built, because the window chooses its kind of context when it is
    // created. The inner block destroys the harness before the variable is cleared, so later tests
    // get the default again.
    setenv("STILLBREATH_GL", "es", 1);
    {
        test::Harness h(offscreen());
        ASSERT_EQ(h.loadSceneText(kLitWall), "");
        h.get<PostProcessVolume>("Volume")->profile()->addVignette().intensity = 0.5f;
        Frame f = draw(h);
        EXPECT_TRUE(h.engine().system<Window>()->isGles());
        EXPECT_EQ(h.log().errorCount(), 0);
        EXPECT_GT(brightness(f.centre()), 0.3f);
        // The wall's corner has to be darkened by the vignette, which shows that the post-process
        // pass ran on this context as well.
        EXPECT_LT(brightness(f.at(2, 2)), 0.02f);
    }
    unsetenv("STILLBREATH_GL");
}

TEST(Render, ParticlesShowAndFadeAway) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
        { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Puff", "position": [0, 0, 3], "components": [{ "type": "ParticleSystem", "rate": 0, "burst": 20,
          "speed": 0, "size": 1.5, "lifetime": 0.5, "looping": false, "duration": 0.1 }] } ] })"),
              "");
    // With no speed, the burst stays in one place, 3 m ahead, and its 20 overlapping particles add
    // up to a bright centre.
    EXPECT_GT(brightness(draw(h).centre()), 0.8f);
    EXPECT_EQ(h.engine().system<Renderer>()->lastFrame().particles, 20);
    // By now the 0.5 s lifetime is over, and a system that does not loop sends no second burst.
    // The exact zero shows that nothing faint is left over the black background.
    EXPECT_EQ(brightness(draw(h, 40).centre()), 0.0f);
}

TEST(Render, WithoutGraphicsTheGameRunsUndrawnAndSaysSoOnce) {
    // SDL takes its video driver from this variable, and an unknown name makes video start-up
    // fail. It has to be set before the harness starts the engine.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        test::TempDir shots;
        test::HarnessOptions o;
        o.screenshotDir = shots.path().string();
        test::Harness h(o);
        ASSERT_EQ(h.loadSceneText(kLitWall), "");
        h.play("0 screenshot one\n0.1 screenshot two\n");
        // Enough frames to pass both screenshot times, so the second request also meets a renderer
        // that cannot draw.
        h.step(20);
        EXPECT_FALSE(h.engine().system<Renderer>()->isDrawing());
        EXPECT_EQ(h.log().count("renderer:"), 1);
        // Two shots were asked for but one complaint is logged, so a long script does not flood
        // the log.
        EXPECT_EQ(h.log().count("not written"), 1);
        EXPECT_FALSE(std::filesystem::exists(shots.file("one.png")));
        // The frame count still advances by all 20 steps: missing graphics must not stop the game
        // loop.
        EXPECT_EQ(h.engine().frame(), 20u);
    }
    unsetenv("SDL_VIDEODRIVER");
}

TEST(Render, HeadlessRunsOpenNoGraphicsUnlessAsked) {
    // Default options ask for neither offscreen drawing nor screenshots. Unlike a failed driver,
    // this is a normal way to run, so the log must hold no error.
    test::Harness h;
    ASSERT_EQ(h.loadSceneText(kLitWall), "");
    h.step(2);
    EXPECT_FALSE(h.engine().system<Renderer>()->isDrawing());
    EXPECT_EQ(h.log().errorCount(), 0);
}
