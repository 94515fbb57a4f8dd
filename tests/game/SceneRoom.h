#pragma once
// A scene of tests/data/scenes played through the harness, on tests/data as its content, with
// field overrides applied as the file is read.
#include <vector>

#include "tests/support/Harness.h"

namespace game::test {

class SceneRoom : public sb::test::Harness {
public:
    SceneRoom(const char* scene, std::vector<sb::Engine::FieldOverride> overrides, float frameTime)
        : Harness([frameTime] {
              sb::test::HarnessOptions o;
              o.contentDir = STILLBREATH_TEST_DATA;
              o.frameTime = frameTime;
              return o;
          }()) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        loadScene(scene);
    }
};

}  // namespace game::test
