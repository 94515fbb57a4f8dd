#pragma once
// The ambience room (tests/data/scenes/AmbienceRoom.json) played through the harness at 1/64 s
// frames, a time that adds up exactly, so that phases and intervals end on whole frames.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/game/SceneRoom.h"
#include "tests/game/player/PlayerRoom.h"

namespace game::test {

constexpr float kAmbienceFrame = 1.0f / 64.0f;

class AmbienceRoom : public SceneRoom {
public:
    explicit AmbienceRoom(std::vector<sb::Engine::FieldOverride> overrides = {}, float frameTime = kAmbienceFrame)
        : SceneRoom("AmbienceRoom", std::move(overrides), frameTime) {}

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
