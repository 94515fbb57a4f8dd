/*
 * Lays out small scenes and strings and compares the resulting rectangles with numbers worked out
 * by hand. Scene tests load JSON text into a Harness and read either ui::screenRectOf, where y
 * grows upward from the bottom of the screen, or the overlay's quads, where y grows downward from
 * the top. Text layout also counts y downward, inside the box it is given. The drawing test has to
 * step a frame before each look at Overlay::frame(), because a change to a component shows only
 * from the next frame.
 */
#include <gtest/gtest.h>

#include "engine/render/Overlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;

TEST(UiLayout, RectTransformPlacesItsRectangleInTheParent) {
    Rect parent{{100, 50}, {500, 250}};  // 400 x 200
    // The anchors pick a point or area of the parent, the pivot is the point of the rectangle
    // placed there, and sizeDelta is added to the anchored area's size. Third case: anchor (1, 1)
    // is the corner (500, 250), moved by -10 to (490, 240); pivot (1, 1) makes that the maximum,
    // so the minimum is (390, 200). Stretched case: the area of 400 x 200 shrinks by 20 to 380 x
    // 180 around (300, 150).
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, position;
        Rect expected;
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}, {{250, 130}, {350, 170}}},
        {{0, 0}, {0, 0}, {0, 0}, {100, 40}, {10, 20}, {{110, 70}, {210, 110}}},
        {{1, 1}, {1, 1}, {1, 1}, {100, 40}, {-10, -10}, {{390, 200}, {490, 240}}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {{110, 60}, {490, 240}}},  // stretched, inset 10
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 30}, {0, -5}, {{100, 215}, {500, 245}}},       // a top bar
    };
    for (auto& c : cases) {
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.sizeDelta;
        rt.anchoredPosition = c.position;
        Rect r = rt.rectIn(parent);
        EXPECT_EQ(r, c.expected) << "got " << r.min.x << "," << r.min.y << " " << r.max.x << "," << r.max.y;
    }
}

TEST(UiLayout, CanvasScalesFromItsReferenceResolution) {
    Harness h;
    h.input().setScreenSize(1920, 1200);  // wider ratio than 1280x720 would be 1.5 x 1.667
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Corner", "components": [ { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
            "pivot": [1, 0], "sizeDelta": [100, 50] } ] } ] } ] })"),
              "");
    // The width ratio 1920 / 1280 = 1.5 is expected, not the height ratio 1200 / 720 = 1.667, so
    // the reference area still fits across the screen.
    EXPECT_FLOAT_EQ(h.get<Canvas>("Canvas")->scaleFactor(), 1.5f);
    // 100 x 50 canvas units become 150 x 75 pixels; the pivot (1, 0) holds the lower right corner
    // at (1920, 0), so x starts at 1770.
    Rect r = ui::screenRectOf(h.find("Canvas/Corner"));
    EXPECT_EQ(r, (Rect{{1770, 0}, {1920, 75}})) << "anchored to the screen's corner, scaled";
    EXPECT_EQ(ui::screenRectOf(h.find("Canvas")), (Rect{{0, 0}, {1920, 1200}}));
}

TEST(UiLayout, GridLayoutPutsActiveChildrenInRowsOfCells) {
    Harness h;
    // The screen equals the reference resolution, so the scale is 1 and the rectangles below read
    // as canvas units.
    h.input().setScreenSize(1280, 720);
    // A 340 wide grid fits three cells of 100 with gaps of 20 (100 + 20 + 100 + 20 + 100).
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Grid", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
              "sizeDelta": [340, 300], "anchoredPosition": [10, 10] },
            { "type": "GridLayout", "cellSize": [100, 50], "spacing": [20, 10] } ], "children": [
          { "name": "A", "components": [ { "type": "RectTransform", "anchoredPosition": [500, 500] } ] },
          { "name": "Hidden", "active": false, "components": [ { "type": "RectTransform" } ] },
          { "name": "B", "components": [ { "type": "RectTransform" } ] },
          { "name": "Plain" },
          { "name": "C", "components": [ { "type": "RectTransform" } ] },
          { "name": "D", "components": [ { "type": "RectTransform" } ] } ] } ] } ] })"),
              "");
    // The grid spans (10, 10) to (350, 310) and fills from its top edge. Columns step by 100 + 20,
    // giving x 10, 130 and 250; rows step down by 50 + 10, giving bottoms 260 and 200. D is the
    // fourth child that takes a cell, so it wraps to the second row.
    struct Case {
        const char* path;
        Rect expected;
    } cases[] = {
        {"Canvas/Grid/A", {{10, 260}, {110, 310}}},   // top-left, its own offsets ignored
        {"Canvas/Grid/B", {{130, 260}, {230, 310}}},  // the inactive child takes no cell
        {"Canvas/Grid/C", {{250, 260}, {350, 310}}},
        {"Canvas/Grid/D", {{10, 200}, {110, 250}}},   // the next row
        {"Canvas/Grid/Plain", {{10, 10}, {350, 310}}},  // no RectTransform: fills the grid
    };
    for (auto& c : cases) {
        Rect r = ui::screenRectOf(h.find(c.path));
        EXPECT_EQ(r, c.expected) << c.path << " got " << r.min.x << "," << r.min.y << " " << r.max.x << "," << r.max.y;
    }
    // Drawing and hit-testing lay it out the same way.
    std::vector<std::pair<std::string, Rect>> visited;
    // D tells the most: it lands at (10, 200) only if this walk also leaves Hidden and Plain out
    // when it counts cells.
    h.scene().system<UiSystem>().forEachObject([&](GameObject* o, const Rect& r, float) {
        if (o->name() == "D") visited.push_back({o->name(), r});
    });
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0].second, (Rect{{10, 200}, {110, 250}}));
}

TEST(UiText, WrapsWithinItsRectangleAndKeepsPortugueseAccents) {
    ASSERT_TRUE(Font::ui().available()) << "DejaVu Sans through fontconfig";
    const std::string text = "A criação da ação não é fácil: à noite, o coração bate mais rápido.";
    TextLayout wrapped = layoutText(text, 20, {200, 400}, TextAlignment::UpperLeft, true);
    ASSERT_GT(wrapped.lines.size(), 2u);
    // Glyph quads may overhang the box by one unit on either side; the measured line widths below
    // get no such allowance.
    for (auto& q : wrapped.quads) {
        EXPECT_GE(q.min.x, -1.0f);
        EXPECT_LE(q.max.x, 201.0f) << "glyph " << uint32_t(q.codepoint) << " crosses the right edge";
    }
    for (auto& l : wrapped.lines) EXPECT_LE(l.width, 200.0f);
    // Every letter is drawn as itself, accents included (none falls back to '?').
    std::u32string expected;
    // Spaces yield no quad, so they are left out. Decoding first turns each letter into a code
    // point that compares directly with a quad's codepoint.
    for (char32_t c : decodeUtf8(text))
        if (c != U' ') expected += c;
    std::u32string drawn;
    for (auto& q : wrapped.quads) drawn += q.codepoint;
    EXPECT_EQ(drawn, expected);

    TextLayout oneLine = layoutText(text, 20, {200, 400}, TextAlignment::UpperLeft, false);
    ASSERT_EQ(oneLine.lines.size(), 1u);
    EXPECT_GT(oneLine.lines[0].width, 200.0f);

    // The line break splits the text although both words would fit side by side in 200.
    TextLayout right = layoutText("Sim\nNão", 20, {200, 100}, TextAlignment::LowerRight, true);
    ASSERT_EQ(right.lines.size(), 2u);
    float lastRight = right.quads.back().max.x;
    EXPECT_NEAR(lastRight, 200.0f, 3.0f);
    // y grows downward here, so a largest y near 100 is the box's lower edge; the tolerance of 8
    // leaves room for the space under a letter without a descender.
    EXPECT_NEAR(right.quads.back().max.y, 100.0f, 8.0f) << "the last line sits at the bottom";
}

TEST(UiDraw, CanvasFillsTheOverlayTopDownInDrawingOrder) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
        { "name": "Panel", "components": [ { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
            "pivot": [0, 1], "sizeDelta": [300, 100] }, { "type": "Image", "color": [1, 0, 0, 1] } ],
          "children": [ { "name": "Label", "components": [
            { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "type": "Text", "text": "Olá", "color": [0, 1, 0, 1] } ] } ] },
        { "name": "Gone", "active": false, "components": [ { "type": "Image" } ] } ] } ] })"),
              "");
    h.step();
    const auto& quads = Overlay::frame().quads();
    // A parent is drawn before its children, so index 0 is the panel and 1 to 3 are the letters of
    // its label. The test stops on another count because the indexes below rely on it.
    ASSERT_EQ(quads.size(), 4u) << "the panel, then three letters; nothing of the inactive object";
    EXPECT_EQ(quads[0].min, Vec2(0, 0)) << "a top-left panel starts at the overlay's origin";
    EXPECT_EQ(quads[0].max, Vec2(300, 100));
    EXPECT_EQ(quads[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(quads[0].texture, nullptr);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(quads[i].color, Color(0, 1, 0, 1));
        ASSERT_NE(quads[i].texture, nullptr);
        EXPECT_GT(quads[i].min.y, 0.0f);
        EXPECT_LT(quads[i].max.y, 100.0f);
    }
    EXPECT_LT(quads[1].max.x, quads[3].min.x) << "letters from left to right";

    // A picture and a tint given at run time show from the next frame; without a picture, a
    // plain rectangle again.
    auto* image = h.get<Image>("Canvas/Panel");
    // This local pointer keeps the texture alive after sprite is cleared, and its raw address is
    // what the quad is compared with.
    auto picture = std::make_shared<Texture>(4, 4, Color(0.5f, 0.5f, 0.5f, 1));
    image->sprite = picture;
    image->color = Color(0.3f, 0.3f, 0.3f, 1);
    h.step();
    EXPECT_EQ(Overlay::frame().quads()[0].texture, picture.get());
    EXPECT_EQ(Overlay::frame().quads()[0].color, Color(0.3f, 0.3f, 0.3f, 1));
    image->sprite = nullptr;
    h.step();
    EXPECT_EQ(Overlay::frame().quads()[0].texture, nullptr);
}
