#pragma once
// What the puzzle and door tests share: frames of 1/64 s (a time that adds up exactly, so a wait of
// 0.5 or 1 s ends on a whole frame), the sounds that just started, the registered state of a
// component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Light.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/FinalVaultDoor.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

namespace puzzle_test {

constexpr float kFrame = 1.0f / 64.0f;
inline int frames(double seconds) { return int(seconds / kFrame + 0.5); }

inline sb::test::HarnessOptions options() {
    sb::test::HarnessOptions o;
    o.frameTime = kFrame;
    return o;
}

// The clips (file names under audio/) of the voices that started since the last frame's audio step.
inline std::vector<std::string> startedSounds(sb::test::Harness& h) {
    std::vector<std::string> out;
    for (auto& v : h.scene().system<sb::AudioSystem>().voices())
        if (v.time == 0) out.push_back(v.clip.substr(v.clip.rfind('/') + 1));
    return out;
}
inline int countOf(const std::vector<std::string>& sounds, const std::string& clip) {
    return int(std::count(sounds.begin(), sounds.end(), clip));
}

using game::test::state;

// tests/data/puzzles/Vault.json: the vault door, the lever puzzle, the card slots, the inventory
// and the player, on the game's own sounds.
struct VaultRoom : sb::test::Harness {
    explicit VaultRoom(std::vector<sb::Engine::FieldOverride> overrides = {}) : Harness(options()) {
        for (auto& o : overrides) engine().addFieldOverride(std::move(o));
        loadSceneFile(STILLBREATH_TEST_DATA "/puzzles/Vault.json");
        step();
    }
    sb::Transform* door() { return find("Vault/Door")->transform(); }
    sb::Light* light() { return get<sb::Light>("Vault/Light"); }
    game::FinalVaultDoor* vault() { return get<game::FinalVaultDoor>("Vault"); }
    bool vaultOpened() { return state(vault(), "isOpen").get<bool>(); }
    game::SimpleInventory* inventory() { return get<game::SimpleInventory>("Systems"); }
    void give(const std::string& item, int count = 1) {
        for (int i = 0; i < count; ++i) inventory()->AddItem(item, nullptr);
    }
    int held(const std::string& item) {
        int n = 0;
        for (auto& name : state(inventory(), "collectedItems")) n += name == item;
        return n;
    }
};

}  // namespace puzzle_test
