// The shipped scenes: each loads and runs clean, and their menus, panels and exit are wired to
// what they should call.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderScene.h"
#include "engine/physics/Collider.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/flow/PauseController.h"
#include "game/menus/ApplyGameSettings.h"
#include "game/interaction/SimpleInventory.h"
#include "game/puzzles/FinalVaultDoor.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"

using namespace sb;
using sb::test::Harness;

TEST(ContentScenes, EverySceneLoadsAndRunsWithoutAnError) {
    Harness h;
    auto scenes = h.engine().buildList();
    for (const char* needed : {"MainMenu", "Level_01", "Level_02", "Ending"})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), needed), scenes.end()) << needed;
    for (auto& name : scenes) {
        SCOPED_TRACE(name);
        h.log().clear();
        h.loadScene(name);
        h.run(1.0);
        for (auto& line : h.log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    }
}

// Every behaviour of the game is placed in a shipped scene, so none is built and never played.
TEST(ContentScenes, EveryGameComponentIsUsedByAShippedScene) {
    Harness h;
    std::set<std::string> used;
    for (auto& name : h.engine().buildList()) {
        h.loadScene(name);
        for (auto& object : h.scene().objects())
            for (auto& c : object->components()) used.insert(std::string(c->typeName()));
    }
    // The game's components are the registered types of game/, one class per file.
    int checked = 0;
    for (auto& entry : std::filesystem::recursive_directory_iterator(STILLBREATH_CONTENT_DIR "/../game")) {
        std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".h" || !TypeRegistry::find(name)) continue;
        ++checked;
        EXPECT_TRUE(used.count(name)) << name << " is in no scene";
    }
    EXPECT_GT(checked, 30) << "the game's components were not found";
}

TEST(ContentScenes, MenuStartsTheFirstLevelWhichStartsInPlay) {
    Harness h;
    h.engine().prefs().setInt("HasChosenInitialLanguage", 1);
    h.loadScene("MainMenu");
    h.play("0.5 click Canvas/MainPanel/Play");
    ASSERT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "Level_01"; }, 120));
    h.step(2);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_FALSE(Input::pointerVisible());
    for (const char* panel : {"Canvas/InventoryPanel", "Canvas/PausePanel", "Canvas/GameOverPanel"})
        EXPECT_FALSE(h.find(panel)->activeInHierarchy()) << panel;
    auto* inventory = h.get<game::SimpleInventory>("GameSystems");
    ASSERT_TRUE(inventory);
    EXPECT_TRUE(sb::test::fieldValue(inventory, "collectedItems").empty());
}

TEST(ContentScenes, LevelPanelsCallTheirOperations) {
    Harness h;
    h.loadScene("Level_01");
    h.step(2);
    // Escape pauses; the panel's resume button plays on.
    h.play("0 key Escape press\n"
           "0.2 click Canvas/PausePanel/Resume\n");
    h.step(3);
    EXPECT_TRUE(h.find("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    h.run(0.3);
    EXPECT_FALSE(h.find("Canvas/PausePanel")->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    // Q opens the inventory and its close button shuts it again.
    h.play("0 key Q press\n"
           "0.2 click Canvas/InventoryPanel/Close\n");
    h.step(3);
    EXPECT_TRUE(h.find("Canvas/InventoryPanel")->activeSelf());
    EXPECT_TRUE(Input::pointerVisible());
    h.run(0.3);
    EXPECT_FALSE(h.find("Canvas/InventoryPanel")->activeSelf());
    EXPECT_TRUE(Input::pointerLocked());

    // From the pause panel, the menu button leaves for the main menu.
    h.play("0 key Escape press\n"
           "0.2 click Canvas/PausePanel/Menu\n");
    ASSERT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 60));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST(ContentScenes, TheLiftLeadsToTheSecondLevel) {
    Harness h;
    h.loadScene("Level_01");
    h.step(2);
    GameObject* exit = h.find("LevelExit");
    ASSERT_TRUE(exit);
    // The puzzles solved: the lobby's vault doors open.
    for (const char* vault : {"Puzzles/CardVault", "Puzzles/LeverVault"}) h.get<game::FinalVaultDoor>(vault)->OpenVault();
    h.run(2.1);
    h.find("Player")->transform()->setPosition(exit->transform()->position() + Vec3(-3, -0.2f, 0));
    // Walk east into the lift.
    h.find("Player")->transform()->setRotation(math::euler({0, 90, 0}));
    h.play("0 key W down");
    ASSERT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "Level_02"; }, 180));
    h.step(2);
    EXPECT_TRUE(h.find("Player"));
    EXPECT_TRUE(Input::pointerLocked());
}

TEST(ContentScenes, TheStairsLeadToTheEndingWhoseButtonGoesBackToTheMenu) {
    // The button by the mouse, by the keyboard, and by a finger.
    const char* presses[] = {"0.3 click Canvas/MainMenu", "0.3 key Return press", "0.3 touch 1 down 640 150\n0.35 touch 1 up"};
    for (const char* press : presses) {
        SCOPED_TRACE(press);
        Harness h;
        h.loadScene("Level_02");
        h.step(2);
        GameObject* exit = h.find("LevelExit");
        ASSERT_TRUE(exit);
        // Walk north up the stairs.
        h.find("Player")->transform()->setPosition(exit->transform()->position() + Vec3(0, -0.2f, -3));
        h.find("Player")->transform()->setRotation(math::euler({0, 0, 0}));
        h.play("0 key W down");
        ASSERT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "Ending"; }, 180));
        h.play("0 key W up");
        h.step(2);
        EXPECT_FALSE(Input::pointerLocked()) << "the level's locked pointer is freed for the button";
        EXPECT_TRUE(Input::pointerVisible());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_EQ(h.get<Text>("Canvas/Text")->text.substr(0, 15), "The stairs give");
        h.play(press);
        ASSERT_TRUE(h.stepUntil([] { return SceneManager::activeSceneName() == "MainMenu"; }, 60));
    }
}

TEST(ContentScenes, TheFirstLevelPlaysWithAGamepad) {
    Harness h;
    h.engine().addFieldOverride({"Player", "PlayerMovement", "controlType", Json("Gamepad")});
    h.loadScene("Level_01");
    h.step(2);
    Transform* player = h.find("Player")->transform();
    Vec3 start = player->position();
    // Left stick forward, right stick a little right: walks and turns.
    h.input().setGamepadAxis(GamepadAxis::LeftY, 1);
    h.input().setGamepadAxis(GamepadAxis::RightX, 0.5f);
    h.run(0.5);
    h.input().setGamepadAxis(GamepadAxis::LeftY, 0);
    h.input().setGamepadAxis(GamepadAxis::RightX, 0);
    h.step(2);
    EXPECT_GT(player->position().z - start.z, 1.5f) << "walked north";
    float yaw = math::eulerAngles(player->rotation()).y;  // 0..360
    // The look stick feeds "Mouse X": 0.5 past its dead zone of 0.15 reads (0.5 - 0.15) / 0.85,
    // times the gamepad sensitivity of 200 degrees a second, for half a second.
    EXPECT_NEAR(yaw, (0.5f - 0.15f) / 0.85f * 200 * 0.5f, 2.0f);
    // The pad's A ("Fire1") crouches; Y opens the inventory.
    auto* capsule = h.get<CapsuleCollider>("Player");
    h.play("0 pad button 0 down\n0.5 pad button 3 press\n");
    h.run(0.6);
    EXPECT_LT(capsule->height(), 1.2f);
    EXPECT_TRUE(h.find("Canvas/InventoryPanel")->activeSelf());
}

TEST(ContentScenes, EveryPickUpOfTheFirstLevelCanBeTaken) {
    struct Case {
        const char* path;
        const char* name;
        Vec3 standAt;
        float yaw = 0;  // north
    } cases[] = {
        {"Items/AccessCard", "Cartão Acesso 1", {2.0f, 1, 2.6f}},
        {"Items/Battery", "Battery", {-3.5f, 1, 16.2f}},
        {"Items/Lever", "Alavanca", {5.0f, 1, 17.3f}},
        {"Items/AccessCard2", "Cartão Acesso 2", {-2.3f, 1, 27.5f}, -90},
        {"Items/LeverStorage", "Alavanca", {-9.2f, 1, 13.2f}, -90},
        {"Items/LeverSecurity", "Alavanca", {1.4f, 1, 29.4f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        Harness h;
        h.loadScene("Level_01");
        h.find("Creature")->setActive(false);  // nothing to interrupt
        h.find("Player")->transform()->setPosition(c.standAt);
        h.find("Player")->transform()->setRotation(math::euler(0, c.yaw, 0));
        h.step(3);
        EXPECT_TRUE(h.find("Canvas/PromptPC")->activeSelf()) << "the prompt shows in reach";
        h.play("0 key E press");
        h.step(3);
        auto* inventory = h.get<game::SimpleInventory>("GameSystems");
        EXPECT_EQ(sb::test::fieldValue(inventory, "collectedItems"), sb::Json::array({c.name}));
        ASSERT_EQ(sb::test::fieldValue(inventory, "collectedIcons").size(), 1u);
        EXPECT_TRUE(sb::test::fieldValue(inventory, "collectedIcons")[0].is_string()) << "with its icon";
        EXPECT_FALSE(h.find(c.path));
    }
}

TEST(ContentScenes, EveryLevelStartsWithTheStoredBrightnessAndVolume) {
    Harness h;
    Prefs::setFloat("Brightness", 0.3f);
    Prefs::setFloat("Volume", 0.5f);
    int levels = 0;
    for (auto& name : h.engine().buildList()) {
        if (name.rfind("Level_", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++levels;
        h.loadScene(name);
        auto* settings = h.get<game::ApplyGameSettings>("AppliedSettings");
        ASSERT_TRUE(settings);
        settings->mainMixer->setFloat(AudioMixer::kMasterVolume, 0);  // as another scene may have left it
        h.step();
        // What the renderer applies and what the device plays at.
        EXPECT_FLOAT_EQ(resolvePostProcess(h.scene().system<RenderScene>()).exposure, std::exp2(0.6f));
        float dB = 0;
        ASSERT_TRUE(settings->mainMixer->getFloat(AudioMixer::kMasterVolume, dB));
        EXPECT_NEAR(dB, -6.0206f, 1e-4);
    }
    EXPECT_GE(levels, 2);
}
