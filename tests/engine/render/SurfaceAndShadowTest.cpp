// Shadows, textures at the world's scale, normal maps and the final pass's dither, checked by
// the pixels they draw offscreen.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/Offscreen.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::brightness;
using sb::test::draw;
using sb::test::Frame;
using sb::test::offscreen;

namespace {

// Pixel column of a point `x` metres across on a wall `distance` metres ahead (60-degree
// vertical view at 16:9).
int column(float x, float distance) { return 640 + int(std::lround(x / (distance * 0.57735f * 16 / 9) * 640)); }

}  // namespace

TEST(Shadows, ACasterDarkensTheSurfaceBehindItForLightsThatCast) {
    // The camera looks at a wall 7 m ahead; a 0.5 m box hangs 1 m right of the middle, a metre
    // in front of the light. Its shadow lands `at` metres right on the wall; as far to the left
    // the wall is lit the same.
    struct Case {
        const char* what;
        const char* light;
        bool key;
        const char* caster;  // extra fields of the box's renderer
        ShadowQuality quality;
        float at;
        bool shadowed;
    } cases[] = {
        {"spot light", R"("lightType": "Spot", "spotAngle": 140, "castShadows": true)", false, "", ShadowQuality::High, 3, true},
        {"spot light at low quality", R"("lightType": "Spot", "spotAngle": 140, "castShadows": true)", false, "",
         ShadowQuality::Low, 3, true},
        {"spot light that casts none", R"("lightType": "Spot", "spotAngle": 140)", false, "", ShadowQuality::High, 3, false},
        {"a box that casts none", R"("lightType": "Spot", "spotAngle": 140, "castShadows": true)", false,
         R"(, "castShadows": false)", ShadowQuality::High, 3, false},
        {"point light", R"("lightType": "Point", "castShadows": true)", false, "", ShadowQuality::High, 3, true},
        {"point light left out at medium quality", R"("lightType": "Point", "castShadows": true)", false, "",
         ShadowQuality::Medium, 3, false},
        {"point key light, even at low quality", R"("lightType": "Point")", true, "", ShadowQuality::Low, 3, true},
        {"no shadows at all", R"("lightType": "Point")", true, "", ShadowQuality::Off, 3, false},
        {"directional light, slanted 30 degrees", R"("lightType": "Directional", "castShadows": true)", false, "",
         ShadowQuality::High, 1 + 2 * 0.57735f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h(offscreen());
        bool directional = std::string(c.light).find("Directional") != std::string::npos;
        std::string scene = std::string(R"({ "settings": { "ambientLight": [0, 0, 0])") +
                            (c.key ? R"(, "keyLight": "Lamp")" : "") + R"( }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "position": [0, 0, -5], "components": [{ "type": "Camera" }] },
            { "name": "Wall", "position": [0, 0, 2.1], "scale": [30, 10, 0.2], "components": [{ "type": "MeshRenderer" }] },
            { "name": "Box", "position": [1, 0, 0], "scale": [0.5, 0.5, 0.5], "components": [{ "type": "MeshRenderer")" +
                            c.caster + R"( }] },
            { "name": "Lamp", "position": [0, 0, -1], "rotation": [0, )" + (directional ? "30" : "0") +
                            R"(, 0], "components": [{ "type": "Light", "range": 12, )" + c.light + R"( }] } ] })";
        ASSERT_EQ(h.loadSceneText(scene), "");
        h.engine().system<Renderer>()->setShadowQuality(c.quality);
        Frame f = draw(h, 2);
        float shade = f.luminance(column(c.at, 7), 360), beside = f.luminance(column(-c.at, 7), 360);
        EXPECT_GT(beside, 0.1f);
        if (c.shadowed) {
            EXPECT_LT(shade, beside * 0.3f) << shade << " against " << beside;
        } else {
            EXPECT_NEAR(shade, beside, 0.02f);
        }
        EXPECT_EQ(h.log().errorCount(), 0);
    }
}

TEST(Shadows, AShadowFollowsItsCasterAndAStillRoomIsNotDrawnAgain) {
    // The first case's room: the box's shadow at 3 m right; moved to the other side, its shadow
    // lands 3 m left. A box far out of the lamp's reach moving changes nothing.
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "position": [0, 0, -5], "components": [{ "type": "Camera" }] },
        { "name": "Wall", "position": [0, 0, 2.1], "scale": [30, 10, 0.2], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Box", "position": [1, 0, 0], "scale": [0.5, 0.5, 0.5], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Far", "position": [40, 0, 0], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Lamp", "position": [0, 0, -1], "components": [{ "type": "Light", "lightType": "Spot", "spotAngle": 140,
          "range": 12, "castShadows": true }] } ] })"),
              "");
    const auto& stats = h.engine().system<Renderer>()->lastFrame();
    Frame before = draw(h);
    EXPECT_EQ(stats.shadowTilesDrawn, 1);
    draw(h);
    EXPECT_EQ(stats.shadowTilesDrawn, 0) << "nothing moved";
    h.find("Far")->transform()->setPosition({40, 1, 0});
    draw(h);
    EXPECT_EQ(stats.shadowTilesDrawn, 0) << "out of the lamp's reach";
    h.find("Box")->transform()->setPosition({-1, 0, 0});
    Frame after = draw(h);
    EXPECT_EQ(stats.shadowTilesDrawn, 1);
    int old = column(3, 7), now = column(-3, 7);
    EXPECT_LT(before.luminance(old, 360), before.luminance(now, 360) * 0.3f);
    EXPECT_LT(after.luminance(now, 360), after.luminance(old, 360) * 0.3f);
}

TEST(Shadows, AKeyLightThatIsNotThereIsReportedAndTheSceneStillLoads) {
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "keyLight": "Lights/Gone" }, "objects": [
        { "name": "Lights", "children": [{ "name": "Lamp", "components": [{ "type": "Light" }] }] } ] })"),
              "");
    EXPECT_EQ(h.log().count("settings: \"keyLight\": no light at \"Lights/Gone\""), 1);
    draw(h);
    EXPECT_EQ(h.engine().system<Renderer>()->lastFrame().shadowedLights, 0);
}

TEST(Shadows, ALitSurfaceDoesNotShadowItself) {
    // A long floor under a spot light far off at a low angle: with its shadows on, the floor
    // looks as it does without them (no stripes of self-shadow).
    const char* scene = R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "position": [0, 1.6, 0], "rotation": [20, 0, 0], "components": [{ "type": "Camera" }] },
        { "name": "Floor", "position": [0, -0.1, 10], "scale": [6, 0.2, 40], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Lamp", "position": [-2.5, 0.6, -2], "rotation": [8, 25, 0],
          "components": [{ "type": "Light", "lightType": "Spot", "spotAngle": 100, "range": 20, "intensity": 2 }] } ] })";
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(scene), "");
    Frame plain = draw(h, 2);
    h.get<Light>("Lamp")->castShadows = true;
    Frame shadowed = draw(h, 2);
    EXPECT_EQ(h.engine().system<Renderer>()->lastFrame().shadowedLights, 1);
    int lit = 0;
    float worst = 0;
    for (int y = 400; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 5) {
            float a = plain.luminance(x, y);
            lit += a > 0.05f;
            worst = std::max(worst, a - shadowed.luminance(x, y));
        }
    EXPECT_GT(lit, 1000);
    EXPECT_LT(worst, 0.02f);
}

TEST(Surfaces, TexturesRepeatAtTheWorldSizeOfTheObject) {
    // Stripes of two texels (dark and light) on a wall 4 m wide and 2 m high, 4 m ahead (its
    // face spans columns 327..953, rows 203..517), lit only by a white ambient so it shows as
    // painted: once as upright stripes counted along the middle row, once lying, counted down
    // the middle column.
    struct Case {
        float tileSize;
        bool sideFace;  // the box turned a quarter, showing a face across its z and y axes
        int across, down;  // stripes seen
    } cases[] = {
        {1, false, 8, 4},
        {2, false, 4, 2},
        {0.5f, false, 16, 8},
        {0, false, 2, 2},  // no tile size: once over the face
        {1, true, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tileSize << (c.sideFace ? " side face" : ""));
        test::Harness h(offscreen());
        const char* pose = c.sideFace ? R"("rotation": [0, 90, 0], "scale": [0.1, 2, 4])" : R"("scale": [4, 2, 0.1])";
        ASSERT_EQ(h.loadSceneText(std::string(R"({ "settings": { "ambientLight": [1, 1, 1] }, "objects": [
            { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
            { "name": "Wall", "position": [0, 0, 4.05], )") + pose + R"(, "components": [{ "type": "MeshRenderer" }] } ] })"),
                  "");
        auto* wall = h.get<MeshRenderer>("Wall");
        wall->tileSize = c.tileSize;
        // Stripes counted where the picture turns from dark to light or back (filtered texels
        // ramp between the two, so only a clear change counts).
        auto stripes = [&](int width, int height, int x0, int y0, int dx, int dy, int n) {
            auto texture = std::make_shared<Texture>(width, height, Color::black());
            texture->setPixel(width - 1, height - 1, Color::white());
            wall->texture = texture;
            Frame f = draw(h);
            int count = 0, last = -1;
            for (int i = 0; i < n; ++i) {
                float v = f.luminance(x0 + dx * i, y0 + dy * i);
                int now = v > 0.75f ? 1 : v < 0.25f ? 0 : last;
                if (now != last && now >= 0) ++count;
                last = now;
            }
            return count;
        };
        EXPECT_EQ(stripes(2, 1, 333, 355, 1, 0, 614), c.across);
        EXPECT_EQ(stripes(1, 2, 635, 209, 0, 1, 302), c.down);
    }
}

TEST(Surfaces, NormalMapTurnsTheSurfaceTowardWhereItLeans) {
    // A wall facing the camera whose normal map leans every pixel 45 degrees toward the right of
    // the picture (+u); a light from the right then lights it more than the same light from the left.
    struct Case {
        Color normal;
        bool rightBrighter, leftBrighter;
    } cases[] = {
        {{0.854f, 0.5f, 0.854f, 1}, true, false},  // (0.707, 0, 0.707)
        {{0.146f, 0.5f, 0.854f, 1}, false, true},  // (-0.707, 0, 0.707)
        {{0.5f, 0.5f, 1, 1}, false, false},       // flat
    };
    for (const Case& c : cases) {
        float lit[2];
        for (int side = 0; side < 2; ++side) {
            test::Harness h(offscreen());
            // Seen from the camera, the wall's right is world +X; the light sits 45 degrees that way or the other.
            std::string scene = std::string(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
                { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
                { "name": "Wall", "position": [0, 0, 4], "scale": [10, 10, 0.1], "components": [{ "type": "MeshRenderer" }] },
                { "name": "Sun", "rotation": [0, )") + (side == 0 ? "-45" : "45") +
                                R"(, 0], "components": [{ "type": "Light", "lightType": "Directional" }] } ] })";
            ASSERT_EQ(h.loadSceneText(scene), "");
            h.get<MeshRenderer>("Wall")->normalMap = std::make_shared<Texture>(4, 4, c.normal);
            lit[side] = draw(h).luminance(640, 360);
        }
        // lit[0]: the light shines toward -X... from the right; lit[1]: from the left.
        EXPECT_EQ(lit[0] > lit[1] + 0.1f, c.rightBrighter) << lit[0] << " " << lit[1];
        EXPECT_EQ(lit[1] > lit[0] + 0.1f, c.leftBrighter) << lit[0] << " " << lit[1];
    }
}

TEST(FinalPass, DarkGradientsShowNoBands) {
    // A wide wall lit from far off to one side by a dim lamp: a slow dark ramp across the view,
    // about a hundredth of the full range in every hundred pixels. Undithered, each 8-bit step
    // would stand as a band tens of pixels wide.
    test::Harness h(offscreen());
    ASSERT_EQ(h.loadSceneText(R"({ "settings": { "ambientLight": [0, 0, 0] }, "objects": [
        { "name": "Camera", "tag": "MainCamera", "components": [{ "type": "Camera" }] },
        { "name": "Wall", "position": [0, 0, 2], "scale": [40, 10, 0.1], "components": [{ "type": "MeshRenderer" }] },
        { "name": "Lamp", "position": [-9, 0, 1], "components": [{ "type": "Light", "range": 14, "intensity": 0.25 }] },
        { "name": "Volume", "components": [{ "type": "PostProcessVolume" }] } ] })"),
              "");
    Frame f = draw(h);
    for (int y : {300, 360, 420}) {
        int longest = 0, run = 0, dark = 0;
        uint8_t last = 0;
        for (int x = 0; x < 1280; ++x) {
            auto v = uint8_t(std::lround(f.at(x, y).r * 255));
            if (v == 0 || v > 60) {
                run = 0;
                continue;
            }
            ++dark;
            run = v == last ? run + 1 : 1;
            last = v;
            longest = std::max(longest, run);
        }
        EXPECT_GT(dark, 900) << "row " << y;
        EXPECT_LE(longest, 12) << "row " << y;
    }
}
