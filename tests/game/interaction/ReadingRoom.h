#pragma once
// The reading room (tests/data/scenes/ReadingRoom.json) played through the harness: an eye with
// the inspector, letters and recorders around it 2 m away, each in its own direction, the letter
// view, the prompts, the on-screen inspect button and the subtitle display.
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/interaction/PlayerInspector.h"
#include "tests/game/SceneRoom.h"
#include "tests/game/player/PlayerRoom.h"

namespace game::test {

class ReadingRoom : public SceneRoom {
public:
    explicit ReadingRoom(std::vector<sb::Engine::FieldOverride> overrides = {}, float frameTime = 1.0f / 60.0f)
        : SceneRoom("ReadingRoom", std::move(overrides), frameTime) {
        step(2);  // the string tables load at the end of the first frame
    }

    PlayerInspector* inspector() { return get<PlayerInspector>("Eye"); }
    sb::Json inspectorState(std::string_view field) { return state(inspector(), field); }
    bool shown(const std::string& path) { return find(path)->activeInHierarchy(); }

    // Turns the eye to look level along the yaw, in degrees (0 is +Z).
    void look(float yaw) {
        find("Eye")->transform()->setRotation(sb::math::euler({0, yaw, 0}));
        step();
    }
    // The inspect key, down for one frame.
    void pressInspect() {
        play("0 key E press");
        step(2);
    }

    std::vector<sb::AudioVoiceState> voices() { return scene().system<sb::AudioSystem>().voices(); }
    // The voices that play a clip whose path holds `name`.
    std::vector<sb::AudioVoiceState> voicesOf(const std::string& name) {
        std::vector<sb::AudioVoiceState> out;
        for (auto& v : voices())
            if (v.clip.find(name) != std::string::npos) out.push_back(v);
        return out;
    }
};

}  // namespace game::test
