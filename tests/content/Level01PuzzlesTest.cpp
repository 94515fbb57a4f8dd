// The first level played through its puzzles to the lift, with the keyboard and mouse and with a
// gamepad: every pick-up, the keypad safe typed on its panel, the card readers and their vault
// door, the levers, their cut-scene and the second vault door; a safe once opened stays open in
// the next run; the sliding doors open for the player and the creature, and the security office's
// only after the lockdown release.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/creature/SmartEnemyAI.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/PlayerMovement.h"
#include "game/puzzles/FinalVaultDoor.h"
#include "game/puzzles/KeypadPuzzle.h"
#include "game/puzzles/SlidingDoor.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

using namespace sb;
using game::test::state;
using sb::test::Harness;

namespace {

struct Controls {
    const char* label;
    bool gamepad;
    const char* interact;  // the input-script event of the interact input
};

struct Level {
    Harness h;
    const Controls& controls;
    explicit Level(const Controls& c, bool withCreature = false) : controls(c) {
        if (c.gamepad) {
            h.engine().addFieldOverride({"Player", "PlayerMovement", "controlType", Json("Gamepad")});
            h.engine().addFieldOverride({"Player", "PlayerCollector", "interactKey", Json("GamepadButton2")});
        }
        h.loadScene("Level_01");
        if (!withCreature) h.find("Creature")->setActive(false);  // nothing to interrupt
        h.step(2);
    }
    Transform* player() { return h.find("Player")->transform(); }
    void standAt(Vec3 at, float yaw) {
        player()->setPosition(at);
        player()->setRotation(math::euler(0, yaw, 0));
        h.step(3);
    }
    void input(const std::string& lines) {
        h.play(lines);
        h.run(0.2);
    }
    void interact() { input(std::string("0 ") + controls.interact + "\n"); }
    // Holds the move input forward for `seconds`.
    void walk(double seconds) {
        if (controls.gamepad) h.input().setGamepadAxis(GamepadAxis::LeftY, 1);
        else h.play("0 key W down\n");
        h.run(seconds);
        if (controls.gamepad) h.input().setGamepadAxis(GamepadAxis::LeftY, 0);
        else h.play("0 key W up\n");
        h.step(2);
    }
    std::vector<std::string> items() {
        return sb::test::fieldValue(h.get<game::SimpleInventory>("GameSystems"), "collectedItems")
            .get<std::vector<std::string>>();
    }
    bool vaultOpen(const char* path) { return state(h.get<game::FinalVaultDoor>(path), "isOpen").get<bool>(); }
};

// The keypad's code, typed on the panel: the digit keys and Return, or the pad's D-pad and A
// from the top-left key (the first move selects it) to 7, 3, 9, 1 and enter.
std::string typeCode(bool gamepad) {
    if (!gamepad) return "0 key Digit7 press\n0.1 key Digit3 press\n0.2 key Digit9 press\n0.3 key Digit1 press\n"
                         "0.4 key Return press\n";
    const char* moves[] = {"11", "11", "11", "A", "10", "10", "13", "13", "A", "11", "11", "A",
                           "12", "12", "10", "10", "A", "11", "11", "11", "13", "13", "A"};
    std::string script;
    double t = 0;
    for (const char* m : moves) {
        script += std::to_string(t) + " pad button " + (std::string(m) == "A" ? "0" : m) + " press\n";
        t += 0.1;
    }
    return script;
}

const Controls kControls[] = {{"keyboard and mouse", false, "key E press"}, {"gamepad", true, "pad button 2 press"}};

}  // namespace

TEST(Level01Puzzles, PlayedThroughTheSafeTheCardsAndTheLeversToTheLift) {
    for (const Controls& c : kControls) {
        SCOPED_TRACE(c.label);
        Level level(c);
        Harness& h = level.h;
        // The pick-ups about the level: two cards and three lever handles.
        struct Spot {
            Vec3 at;
            float yaw;
        } pickups[] = {{{2.0f, 1, 2.6f}, 0},       {{-2.3f, 1, 27.5f}, -90}, {{5.0f, 1, 17.3f}, 0},
                       {{-9.2f, 1, 13.2f}, -90}, {{1.4f, 1, 29.4f}, 0}};
        for (auto& p : pickups) {
            level.standAt(p.at, p.yaw);
            level.interact();
        }
        EXPECT_EQ(level.items(), (std::vector<std::string>{"Cartão Acesso 1", "Cartão Acesso 2", "Alavanca", "Alavanca",
                                                           "Alavanca"}));

        // The safe: its panel opens, the code goes in from the keyboard or the pad, and it opens.
        level.standAt({10.3f, 1, 19.6f}, 90);
        level.interact();
        ASSERT_TRUE(h.find("Canvas/KeypadPanel")->activeSelf());
        EXPECT_TRUE(Input::pointerVisible());
        h.play(typeCode(c.gamepad));
        h.run(c.gamepad ? 4.0 : 2.2);  // the code typed, the door gone after 0.5 s, the panel a second later
        EXPECT_EQ(h.get<Text>("Canvas/KeypadPanel/Status")->text, "GRANTED");
        EXPECT_FALSE(h.find("Canvas/KeypadPanel")->activeSelf());
        EXPECT_FALSE(h.find("Puzzles/LabSafe/Door")->activeSelf());
        EXPECT_TRUE(Input::pointerLocked());
        level.interact();
        EXPECT_EQ(level.items().back(), "Cartão Acesso 3") << "the card in the safe";

        // The three readers, each with its own card: the vault door of the lobby's doorway opens.
        for (int i = 0; i < 3; ++i) {
            level.standAt({10.6f + 0.8f * float(i), 1, 22.9f}, 0);
            level.interact();
        }
        EXPECT_TRUE(level.vaultOpen("Puzzles/CardVault"));
        EXPECT_TRUE(h.log().contains("ACESSO LIBERADO! Abrindo porta..."));
        h.run(2.2);
        level.standAt({12.0f, 1, 22.75f}, 90);
        level.walk(0.6);
        EXPECT_GT(level.player()->position().x, 14.0f) << "through the open doorway";

        // The levers: a handle in each, then set down, up, down as the sign shows.
        for (int i = 0; i < 3; ++i) {
            level.standAt({15.0f, 1, 21.9f - 0.5f * float(i)}, 90);
            level.interact();
            if (i != 1) level.interact();
        }
        EXPECT_TRUE(h.log().contains("SENHA CORRETA! Iniciando sequência da porta..."));
        EXPECT_TRUE(level.items().empty());
        auto* movement = h.get<game::PlayerMovement>("Player");
        EXPECT_FALSE(movement->enabled()) << "the cut-scene";
        h.run(4.2);
        EXPECT_TRUE(movement->enabled());
        EXPECT_TRUE(level.vaultOpen("Puzzles/LeverVault"));

        // Into the lift.
        level.standAt({15.2f, 1, 23.5f}, 90);
        level.walk(1.5);
        EXPECT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "Level_02"; }, 60));
        for (auto& line : h.log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    }
}

TEST(Level01Puzzles, AnOpenedSafeIsOpenInTheNextRun) {
    Level level(kControls[0]);
    auto* keypad = level.h.get<game::KeypadPuzzle>("Puzzles/LabSafe");
    for (char d : std::string("7391")) keypad->AddDigit(std::string(1, d));
    keypad->CheckPassword();
    level.h.step();
    level.h.restart();
    level.h.loadScene("Level_01");
    level.h.step();
    EXPECT_FALSE(level.h.find("Puzzles/LabSafe/Door")->activeSelf());
    EXPECT_EQ(level.h.find("Puzzles/LabSafe/Body")->layer(), 0);
}

TEST(Level01Puzzles, TheSlidingDoorsOpenForWhoeverTheyShould) {
    Level level(kControls[0]);
    Harness& h = level.h;
    Transform* storageLeaf = h.find("Doors/StorageDoor/Leaf")->transform();
    Transform* securityLeaf = h.find("Doors/SecurityDoor/Leaf")->transform();
    // The storage room's opens as the player comes, and lets the player through.
    level.standAt({0, 1, 14.5f}, -90);
    level.walk(1.5);
    EXPECT_LT(level.player()->position().x, -3.0f) << "in the storage room";
    EXPECT_GT(storageLeaf->position().y, 3.0f);
    // The security office's stays shut for the player...
    level.standAt({0, 1, 22.0f}, 0);
    level.walk(1.0);
    EXPECT_LT(level.player()->position().z, 24.2f) << "held at the leaf";
    EXPECT_EQ(securityLeaf->position().y, 1.2f);
    // ... until the lockdown release in the storage room.
    level.standAt({-7.0f, 1, 16.0f}, 0);
    level.walk(0.4);
    EXPECT_FALSE(h.get<game::SlidingDoor>("Doors/SecurityDoor")->isLocked);
    level.standAt({0, 1, 22.0f}, 0);
    level.walk(1.5);
    EXPECT_GT(level.player()->position().z, 25.5f) << "in the security office";
}

TEST(Level01Puzzles, TheCreatureWaitsForTheStorageDoor) {
    Level level(kControls[0], true);
    Harness& h = level.h;
    level.standAt({-3.0f, 1, 2.0f}, 0);  // out of the way, in the reception
    h.get<game::PlayerMovement>("Player")->setEnabled(false);
    auto* door = h.get<game::SlidingDoor>("Doors/StorageDoor");
    auto* creature = h.get<game::SmartEnemyAI>("Creature");
    // From its first waypoint in the lab, its patrol takes it through the corridor into the
    // storage room.
    creature->waypoints = {h.find("Waypoints/Storage")->transform()};
    ASSERT_TRUE(h.stepUntil([&] { return state(door, "objectsInZone").size() > 0; }, 60 * 60));
    EXPECT_EQ(creature->currentState, game::SmartEnemyAI::State::Patrolling);
    auto* agent = h.get<NavMeshAgent>("Creature");
    EXPECT_TRUE(agent->isStopped()) << "told to wait while the leaf goes up";
    h.run(1.4);
    EXPECT_TRUE(agent->isStopped());
    EXPECT_GT(h.find("Doors/StorageDoor/Leaf")->transform()->position().y, 3.5f) << "and the leaf is up by then";
    h.run(0.2);
    EXPECT_FALSE(agent->isStopped()) << "on its way after a second and a half";
    EXPECT_TRUE(h.stepUntil([&] { return h.find("Creature")->transform()->position().x < -3.0f; }, 600))
        << "into the storage room";
}
