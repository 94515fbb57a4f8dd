#pragma once
// The ambience room (tests/data/scenes/AmbienceRoom.json) played through the harness at 1/64 s
// frames, a time that adds up exactly, so that phases and intervals end on whole frames.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

namespace game::test {

constexpr float kAmbienceFrame = 1.0f / 64.0f;

class AmbienceRoom : public sb::test::Harness {
public:
    explicit AmbienceRoom(std::vector<sb::Engine::FieldOverride> overrides = {}, float frameTime = kAmbienceFrame)
        : Harness([frameTime] {
              sb::test::HarnessOptions o;
              o.contentDir = STILLBREATH_TEST_DATA;
              o.frameTime = frameTime;
              return o;
          }()) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        loadScene("AmbienceRoom");
    }

    // The voices that the object's sources play.
    std::vector<sb::AudioVoiceState> voicesOf(const std::string& path) {
        std::vector<sb::AudioVoiceState> out;
        sb::GameObject* object = find(path);
        for (auto& v : scene().system<sb::AudioSystem>().voices())
            if (v.source && v.source->gameObject() == object) out.push_back(v);
        return out;
    }
    // One-shots that started in the frame just stepped.
    int oneShotsStarted(const std::string& path) {
        int n = 0;
        for (auto& v : voicesOf(path)) n += v.oneShot && v.time == 0;
        return n;
    }
};

}  // namespace game::test
