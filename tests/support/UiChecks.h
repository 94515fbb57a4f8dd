#pragma once
// Checks that a screen of UI reads and handles well at a given size: every label on one line,
// inside its box and large enough to read; every control on the screen and clear of the others.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace sb::test {

// Every non-empty label under `root`, at `scale` screen pixels per canvas unit.
void expectLegibleLabels(GameObject* root, float scale, float minPixels = 15);
// Each of `controls` lies inside `screen`, and no two overlap.
void expectApartOnScreen(const std::vector<GameObject*>& controls, Rect screen);

}  // namespace sb::test
