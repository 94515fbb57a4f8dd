/*
 * Google Test helpers that compare objects' screen rectangles from ui::screenRectOf with text
 * layouts, a screen area or each other, and put object paths in the failure messages.
 */
#include "tests/support/UiChecks.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"

namespace sb::test {

void expectLegibleLabels(GameObject* root, float scale, float minPixels) {
    for (Text* text : root->getComponentsInChildren<Text>()) {
        if (text->text.empty()) continue;
        std::string what = text->gameObject()->path() + " \"" + text->text + "\"";
        Rect r = ui::screenRectOf(text->gameObject());
        // With the default minimum of 15, a font size of 10 passes at scale 1.5 but fails at 1.4.
        EXPECT_GE(text->fontSize * scale, minPixels) << what << ": too small to read";
        const TextLayout& layout = text->layout(scale, r.size());
        // ASSERT returns from the function, so an empty layout ends the check for the remaining
        // labels too.
        ASSERT_FALSE(layout.lines.empty()) << what;
        EXPECT_EQ(layout.lines.size(), 1u) << what << ": wraps";
        EXPECT_LE(layout.height, r.size().y + 0.5f) << what << ": taller than its box";
        for (auto& line : layout.lines) EXPECT_LE(line.width, r.size().x + 0.5f) << what;
    }
}

void expectApartOnScreen(const std::vector<GameObject*>& controls, Rect screen) {
    std::vector<Rect> placed;
    for (GameObject* control : controls) {
        Rect r = ui::screenRectOf(control);
        EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max)) << control->path() << ": off the screen";
        // Comparing only with controls already placed tests each pair once. The strict comparisons
        // let edges touch: one ending at x = 100 and another starting there pass.
        for (const Rect& other : placed)
            EXPECT_FALSE(r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y &&
                         other.min.y < r.max.y)
                << control->path() << " overlaps another control";
        placed.push_back(r);
    }
}

}  // namespace sb::test
