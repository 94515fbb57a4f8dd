// Touch play in the shipped levels: the on-screen controls show only when a level plays by touch,
// are big enough for a thumb, read in both languages and stay clear of each other, and each one
// does its job.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/locale/LocalizationService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/interaction/PlayerInspector.h"
#include "game/interaction/SimpleInventory.h"
#include "game/player/BreathController.h"
#include "game/player/PlayerMovement.h"
#include "tests/support/Harness.h"
#include "tests/support/Registry.h"
#include "tests/support/UiChecks.h"

using namespace sb;
using namespace game;

namespace {

constexpr const char* kLevels[] = {"Level_01", "Level_02"};
// Path prefix shared by the tests: single controls are found by appending a name such as "/Stick",
// and the whole set is read as this object's direct children.
constexpr const char* kControls = "Canvas/TouchControls";

// Owns a fresh harness with one level loaded and started, so no test block inherits items, pose or
// pause state from another. Positions are looked up at the moment of use, in screen pixels, and
// pasted into input scripts, which take the same coordinates.
struct TouchLevel {
    test::Harness h;
    // A lambda builds the options because the touch flag has to be set before the harness is
    // constructed. The screen size is set before the scene loads, and two frames run so that the
    // level has started before anything is measured.
    explicit TouchLevel(const char* level, bool touch = true, int width = 1280, int height = 720)
        : h([&] {
              test::HarnessOptions o;
              o.touch = touch;
              return o;
          }()) {
        h.input().setScreenSize(width, height);
        h.loadScene(level);
        h.step(2);
    }
    Vec2 centre(const std::string& path) { return ui::screenRectOf(h.find(path)).center(); }
    // Pixels per canvas unit. Multiplying a distance in canvas units by it keeps a gesture the
    // same size relative to the controls on any screen.
    float scale() { return h.get<Canvas>("Canvas")->scaleFactor(); }
    static std::string at(Vec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    // A finger down and up on the control a moment later.
    void tap(const std::string& path) {
        h.play("0 touch 1 down " + at(centre(path)) + "\n0.05 touch 1 up\n");
        // Six frames are 0.1 s at 60 frames a second, which covers the release at 0.05 s and
        // leaves a few frames for its effect to show.
        h.step(6);
    }
    // Direct children only: a control's own label or image is not listed as a separate control.
    std::vector<GameObject*> controls() {
        std::vector<GameObject*> out;
        for (Transform* t : h.find(kControls)->transform()->children()) out.push_back(t->gameObject());
        return out;
    }
};

}  // namespace

TEST(TouchPlay, TheControlsShowOnlyWhenTheLevelPlaysByTouch) {
    for (const char* level : kLevels)
        for (bool touch : {true, false}) {
            SCOPED_TRACE(std::string(level) + (touch ? " by touch" : " on a desktop"));
            TouchLevel t(level, touch);
            EXPECT_EQ(t.h.find(kControls)->activeInHierarchy(), touch);
            EXPECT_EQ(t.h.get<PlayerMovement>("Player")->controlType,
                      touch ? ControlType::Touchscreen : ControlType::KeyboardAndMouse);
            EXPECT_EQ(t.h.get<SimpleInventory>("GameSystems")->currentInputMode,
                      touch ? InputMode::Mobile : InputMode::PC);
            // Checked for touch as well, although a finger needs no pointer lock.
            EXPECT_TRUE(Input::pointerLocked()) << "a level starts with the pointer locked in every scheme";
        }
}

TEST(TouchPlay, ControlsAreThumbSizedLegibleAndApartOnBothScreens) {
    struct Screen {
        int width, height;
    } screens[] = {{960, 540}, {1280, 720}};
    for (const char* level : kLevels)
        for (Screen screen : screens)
            for (int locale : {0, 1}) {
                SCOPED_TRACE(std::string(level) + " " + std::to_string(screen.width) + "x" +
                             std::to_string(screen.height) + " locale " + std::to_string(locale));
                TouchLevel t(level, true, screen.width, screen.height);
                LocalizationService::get()->selectLocale(locale);
                // Lets the labels take the newly selected language before their sizes and
                // legibility are checked.
                t.h.step(2);
                auto controls = t.controls();
                // Stops here if controls are missing; with an empty list the loop below would pass
                // without checking anything.
                ASSERT_GE(controls.size(), 7u);
                // A thumb covers about 90 pixels of a 960x540 phone screen.
                float thumb = 90.0f * float(screen.height) / 540.0f;
                for (GameObject* control : controls) {
                    // The smaller side counts, so a wide but flat button fails. On the 1280x720
                    // screen the limit is 90 * 720 / 540 = 120 pixels.
                    Vec2 size = ui::screenRectOf(control).size();
                    EXPECT_GE(std::min(size.x, size.y), thumb) << control->path();
                    // Nothing lies over a control: a finger on its centre reaches it.
                    GameObject* hit = t.h.scene().system<UiSystem>().raycast(t.centre(control->path()));
                    // The ray may land on a child, such as a label drawn on the button, which
                    // still counts as reaching the control.
                    EXPECT_TRUE(hit && (hit == control || hit->transform()->isChildOf(control->transform())))
                        << control->path() << " is covered by " << (hit ? hit->path() : "nothing");
                }
                test::expectLegibleLabels(t.h.find(kControls), t.scale());
                test::expectApartOnScreen(controls, Rect{{0, 0}, {float(screen.width), float(screen.height)}});
            }
}

TEST(TouchPlay, EachControlDoesItsJobInTheFirstLevel) {
    // The stick walks, the right half of the screen looks, run is faster, breath is held.
    {
        TouchLevel t("Level_01");
        Vec2 stick = t.centre(std::string(kControls) + "/Stick");
        float push = 90 * t.scale();
        // Pushes the stick up for 0.3 s and returns the metres gained along z, which is straight
        // ahead because the level starts facing north. The extra lines go between the push and the
        // release so that the script stays in time order, and running 0.35 s takes in the release,
        // leaving the stick free for the next call.
        auto walk = [&](const char* extra) {
            Vec3 from = t.h.find("Player")->transform()->position();
            t.h.play(std::string("0 touch 1 down ") + TouchLevel::at(stick) + "\n0 touch 1 move " +
                     TouchLevel::at(stick + Vec2(0, push)) + "\n" + extra + "0.3 touch 1 up\n");
            t.h.run(0.35);
            return t.h.find("Player")->transform()->position().z - from.z;
        };
        float walked = walk("");
        // At 5 m/s, 0.3 s would cover 1.5 m; the lower limit leaves room for getting up to speed.
        EXPECT_GT(walked, 0.9f) << "0.3 s at walking speed, straight ahead";
        Vec2 run = t.centre(std::string(kControls) + "/Run");
        // A second finger holds Run while the first stays on the stick, so this also needs the two
        // touches to be tracked apart. The temporary string lives until the call returns, which
        // keeps the pointer from c_str() valid.
        float ran = walk(("0 touch 2 down " + TouchLevel::at(run) + "\n0.3 touch 2 up\n").c_str());
        EXPECT_GT(ran, walked * 1.3f) << "running";

        float yaw = t.h.find("Player")->transform()->eulerAngles().y;
        // x = 900 lies in the right half of the 1280-pixel screen, which starts at 640. The
        // 60-pixel drag turns the player by 60 * 20 / 60 = 20 degrees.
        t.h.play("0 touch 3 down 900 500\n0.05 touch 3 move 960 500\n0.1 touch 3 up\n");
        t.h.run(0.2);
        EXPECT_NEAR(t.h.find("Player")->transform()->eulerAngles().y - yaw, 20, 0.5)
            << "60 pixels at the touch sensitivity of 20, at 60 frames a second";

        auto* breath = t.h.get<BreathController>("Player");
        t.h.play("0 touch 4 down " + TouchLevel::at(t.centre(std::string(kControls) + "/Breath")) + "\n");
        t.h.run(0.1);
        // Two stages are checked: the walking speed drops within 0.1 s of the press, while
        // isHoldingBreath is expected only after the further second below.
        EXPECT_LT(t.h.get<PlayerMovement>("Player")->walkSpeed, 5) << "stealthy at once";
        t.h.run(1.0);  // and unheard after the breath's delay
        EXPECT_TRUE(breath->isHoldingBreath);
        t.h.play("0 touch 4 up\n");
        t.h.run(0.1);
        EXPECT_FALSE(breath->isHoldingBreath);
    }
    // The inventory button opens and closes the panel; the pause button pauses.
    {
        TouchLevel t("Level_01");
        t.tap(std::string(kControls) + "/Inventory");
        EXPECT_TRUE(t.h.find("Canvas/InventoryPanel")->activeSelf());
        EXPECT_TRUE(Input::pointerVisible());
        // The same button has to close the panel again and give back the pointer lock that opening
        // it released.
        t.tap(std::string(kControls) + "/Inventory");
        EXPECT_FALSE(t.h.find("Canvas/InventoryPanel")->activeSelf());
        EXPECT_TRUE(Input::pointerLocked());
        t.tap(std::string(kControls) + "/Pause");
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(t.h.find("Canvas/PausePanel")->activeSelf());
        // Resume is tapped while the time scale is 0, so touches and the panel's button must keep
        // working with game time stopped.
        t.tap("Canvas/PausePanel/Resume");
        EXPECT_EQ(Time::timeScale(), 1);
    }
    // Turned toward the card on the front desk and a step closer, the hand shows and Use takes
    // it; looking down at the note beside it, Examine shows its picture, then its text, then
    // puts it down.
    {
        TouchLevel t("Level_01");
        // At a third of a degree per pixel, as the look check above found, 116 pixels turn the
        // player about 38.7 degrees to the right.
        t.h.play("0 touch 1 down 900 500\n0.05 touch 1 move 1016 500\n0.1 touch 1 up\n");
        t.h.run(0.2);
        Vec2 stick = t.centre(std::string(kControls) + "/Stick");
        // Walks for 0.2 s, at most about a metre, in the direction just turned to. The drag and
        // this step together bring the card into reach, so changing either, or the player's start,
        // can lose the prompt.
        t.h.play("0 touch 2 down " + TouchLevel::at(stick) + "\n0 touch 2 move " +
                 TouchLevel::at(stick + Vec2(0, 90 * t.scale())) + "\n0.2 touch 2 up\n");
        t.h.run(0.4);
        EXPECT_TRUE(t.h.find("Canvas/PromptMobile")->activeSelf());
        EXPECT_FALSE(t.h.find("Canvas/PromptPC")->activeSelf());
        t.tap(std::string(kControls) + "/Use");
        // Compares the whole list, so a second item picked up by the same tap would fail too.
        EXPECT_EQ(sb::test::fieldValue(t.h.get<SimpleInventory>("GameSystems"), "collectedItems"),
                  sb::Json::array({"Cartão Acesso 1"}));

        // Drags 23.5 pixels left, about 7.8 degrees back toward the start, and 69.5 pixels down
        // the screen to tilt the view onto the note.
        t.h.play("0 touch 1 down 900 500\n0.05 touch 1 move 876.5 430.5\n0.1 touch 1 up\n");
        t.h.run(0.2);
        EXPECT_TRUE(t.h.find("Canvas/InspectPromptMobile")->activeSelf());
        const std::string examine = std::string(kControls) + "/Inspect";
        // Each tap of the same button moves the letter one stage on, so the checks between taps
        // depend on their order: a missed tap would shift every later stage.
        t.tap(examine);
        EXPECT_TRUE(t.h.find("Canvas/LetterView")->activeSelf());
        EXPECT_FALSE(t.h.find("Canvas/LetterView/NoteText")->activeSelf());
        t.tap(examine);
        EXPECT_TRUE(t.h.find("Canvas/LetterView/NoteText")->activeSelf());
        t.tap(examine);
        EXPECT_FALSE(t.h.find("Canvas/LetterView")->activeSelf());
    }
}
