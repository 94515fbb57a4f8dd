// The lever puzzle: fitting handles from the inventory, flipping, the combination test and the
// cut-scene that opens the vault door.
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/interaction/PlayerCollector.h"
#include "game/player/PlayerMovement.h"
#include "game/puzzles/LeverPuzzleController.h"
#include "game/puzzles/LeverSlot.h"
#include "tests/game/puzzles/PuzzleTest.h"

using namespace sb;
using namespace puzzle_test;
using game::LeverPuzzleController;
using game::LeverSlot;

namespace {

// The log checks search for these texts, so a message reworded in the game has to be reworded here
// too, accents included.
const char* kMissing = "Preciso de uma alavanca para encaixar aqui.";
const char* kSolved = "SENHA CORRETA! Iniciando sequência da porta...";

// The base constructor has already loaded the vault scene and run one frame, so overrides must be
// passed to the constructor, while later writes to fields meet components that are set up.
struct LeverRoom : VaultRoom {
    using VaultRoom::VaultRoom;
    LeverSlot* lever(const char* name) { return get<LeverSlot>(std::string("Levers/") + name); }
    LeverPuzzleController* puzzle() { return get<LeverPuzzleController>("LeverPuzzle"); }
    // Read through the registered state by name, so renaming the field breaks this at run time and
    // not at compile time.
    bool solved() { return state(puzzle(), "isSolved").get<bool>(); }
    // The levers' handles in, each standing as given (true = up).
    void fit(std::vector<bool> up) {
        // Writes the fields directly and so runs no combination check: a test must call
        // CheckCombination or use a lever afterwards. Levers past the end of the list keep the
        // scene's state, so two values leave Right without a handle; more than three would read
        // past this array.
        const char* names[] = {"Left", "Middle", "Right"};
        for (size_t i = 0; i < up.size(); ++i) {
            lever(names[i])->hasHandle = true;
            lever(names[i])->isUp = up[i];
        }
    }
};

}  // namespace

TEST(LeverSlot, TakesOnlyItsOwnHandleFromTheInventory) {
    struct Case {
        const char* label;
        std::vector<std::string> held;
        bool fits;
    } cases[] = {
        {"the handle", {"Cartão Acesso 1", "Alavanca"}, true},
        {"a name with a trailing blank", {"Alavanca "}, false},
        {"another case", {"alavanca"}, false},
        {"nothing", {}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        LeverRoom h;
        // Each case has a room of its own, so what one case holds or fits cannot leak into the
        // next.
        for (auto& item : c.held) h.give(item);
        LeverSlot* left = h.lever("Left");
        EXPECT_FALSE(h.find("Levers/Left/Handle")->activeSelf()) << "no handle shown until it is fitted";
        left->Interact();
        EXPECT_EQ(left->hasHandle, c.fits);
        EXPECT_EQ(h.find("Levers/Left/Handle")->activeSelf(), c.fits);
        EXPECT_TRUE(left->isUp) << "fitting does not flip it";
        // Zero in every case for different reasons: the first case used the handle up, the others
        // never held that exact name.
        EXPECT_EQ(h.held("Alavanca"), 0);
        EXPECT_EQ(h.log().contains(kMissing), !c.fits);
        // Fitting takes one item and leaves the rest: the first case goes from 2 to 1, while a
        // refused item stays, so the blank and lower-case names still count 1.
        EXPECT_EQ(int(state(h.inventory(), "collectedItems").size()), int(c.held.size()) - (c.fits ? 1 : 0));
    }
    // Two empty slots that need one handle: the first used takes it, the other says so.
    LeverRoom h;
    h.give("Alavanca");
    h.lever("Middle")->Interact();
    h.lever("Left")->Interact();
    EXPECT_TRUE(h.lever("Middle")->hasHandle);
    EXPECT_FALSE(h.lever("Left")->hasHandle);
    EXPECT_EQ(h.log().count(kMissing), 1);
    // Without an inventory an empty slot does nothing at all.
    h.scene().destroy(h.find("Systems"));
    // A frame passes after the destruction before the slot is used. The count below stays at the 1
    // logged by Left earlier, so a missing inventory is silent where one without the handle is
    // not.
    h.step();
    h.lever("Left")->Interact();
    EXPECT_EQ(h.log().count(kMissing), 1);
}

TEST(LeverSlot, AFittedLeverFlipsItsHandleAtOnce) {
    // These angles differ from the defaults of -45 and 45, so the test fails if the slot ignores
    // its fields.
    LeverRoom h({{"Levers/Left", "LeverSlot", "hasHandle", true}, {"Levers/Left", "LeverSlot", "angleUp", -30},
                 {"Levers/Left", "LeverSlot", "angleDown", 60}});
    Transform* handle = h.find("Levers/Left/Handle")->transform();
    EXPECT_TRUE(handle->gameObject()->activeSelf()) << "a slot set with its handle shows it";
    // The lever starts up, so the first use brings it down to 60, the second up to -30 and the
    // third down again. An odd number of flips is why isUp is false at the end. No frame is
    // stepped in between, which is what makes the flip immediate.
    for (float angle : {60.0f, -30.0f, 60.0f}) {
        h.lever("Left")->Interact();
        // Two perpendicular axes together pin the whole rotation, and comparing directions avoids
        // the two quaternions of opposite sign that stand for one rotation.
        EXPECT_LT(math::angle(handle->localRotation() * Vec3(0, 0, 1), math::euler(angle, 0, 0) * Vec3(0, 0, 1)), 0.01f);
        EXPECT_LT(math::angle(handle->localRotation() * Vec3(0, 1, 0), math::euler(angle, 0, 0) * Vec3(0, 1, 0)), 0.01f);
    }
    EXPECT_FALSE(h.lever("Left")->isUp);
}

TEST(LeverPuzzleController, SolvesOnlyWhenEveryLeverHoldsItsHandleInThePattern) {
    struct Case {
        const char* label;
        std::vector<bool> combination;
        // A list shorter than three leaves the remaining levers without handles.
        std::vector<bool> fitted;  // the levers with handles, left to right, and how they stand
        bool solved;
    } cases[] = {
        {"the pattern", {true, false, true}, {true, false, true}, true},
        {"one lever wrong", {true, false, true}, {true, true, true}, false},
        {"a lever without its handle", {true, false, true}, {true, false}, false},
        {"an empty combination: every handle in", {}, {false, true, false}, true},
        {"an empty combination, a handle missing", {}, {false, true}, false},
        {"levers past the combination stand as they like", {true}, {true, true, false}, true},
        {"... but must hold their handles", {true}, {true, true}, false},
        {"a combination longer than the levers", {true, false, true, true}, {true, false, true}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<bool> pattern = c.combination;
        LeverRoom h({{"LeverPuzzle", "LeverPuzzleController", "correctCombination", Json(pattern)}});
        // The levers are set while the puzzle is unsolved and the check is then asked for by hand,
        // so each row tests the comparison alone. With the combination {true} and the levers
        // {true, true, false}, Left alone is compared; Middle and Right need just their handles.
        h.fit(c.fitted);
        h.puzzle()->CheckCombination();
        EXPECT_EQ(h.solved(), c.solved);
        EXPECT_EQ(h.log().contains(kSolved), c.solved);
        // The locks follow the result for all three levers, so a failed check must leave each of
        // them usable.
        for (const char* name : {"Left", "Middle", "Right"}) EXPECT_EQ(h.lever(name)->isLocked, c.solved) << name;
    }
    {
        SCOPED_TRACE("a lever gone from the list");
        LeverRoom h;
        h.fit({true, false, true});
        // Left and Right still stand as the pattern wants, so it is the lost lever alone that
        // keeps the puzzle unsolved.
        h.scene().destroy(h.find("Levers/Middle"));
        h.step();
        h.puzzle()->CheckCombination();
        EXPECT_FALSE(h.solved());
    }
    {
        SCOPED_TRACE("fitting the last handle solves it; then the levers are locked");
        LeverRoom h;
        // Right is left out, and it already stands up by default. With up, down, up as the scene's
        // combination, its handle is all that is missing.
        h.fit({true, false});
        h.give("Alavanca");
        h.lever("Right")->Interact();
        EXPECT_TRUE(h.solved());
        // Without the lock this second use would turn Right down, since it now has its handle.
        h.lever("Right")->Interact();
        EXPECT_TRUE(h.lever("Right")->isUp) << "a locked lever does not flip";
        h.puzzle()->CheckCombination();
        EXPECT_EQ(h.log().count(kSolved), 1) << "solved once";
    }
    {
        SCOPED_TRACE("flipping into the pattern");
        LeverRoom h;
        // Middle alone is wrong here. The uses below go through down-up-up and up-up-up, and reach
        // up-down-up when Middle is flipped, each use running the check by itself.
        h.fit({true, true, true});
        h.lever("Left")->Interact();  // down: still wrong
        h.lever("Left")->Interact();  // up again
        EXPECT_FALSE(h.solved()) << "a wrong pattern says nothing";
        EXPECT_FALSE(h.log().contains(kSolved));
        h.lever("Middle")->Interact();
        EXPECT_TRUE(h.solved());
    }
}

TEST(LeverPuzzleController, SlotsNotListedJoinAtTheEndOfTheList) {
    // The override lists one of the three slots, so the other two have to be found by the
    // controller.
    LeverRoom h({{"LeverPuzzle", "LeverPuzzleController", "connectedLevers", Json::array({"Levers/Right"})}});
    auto levers = state(h.puzzle(), "connectedLevers");
    // Stops the test here if a slot is missing, because the lines below index three entries.
    ASSERT_EQ(levers.size(), 3u);
    EXPECT_EQ(levers[0], "Levers/Right") << "the designer's entries keep their place";
    // Compared as a set because the order among the added slots is not promised; a combination
    // that depends on order needs its levers listed by the designer.
    EXPECT_EQ(std::set<std::string>({levers[1], levers[2]}), std::set<std::string>({"Levers/Left", "Levers/Middle"}));
}

TEST(LeverPuzzleController, TheCutSceneShowsTheDoorOpeningThenGivesTheControlsBack) {
    LeverRoom h;
    auto* movement = h.get<game::PlayerMovement>("Player");
    auto* probe = h.get<game::PlayerCollector>("Player");
    auto* playerCamera = h.get<Camera>("Player/Camera");
    GameObject* cutscene = h.find("CutsceneCamera");
    h.fit({true, false, true});
    h.puzzle()->CheckCombination();
    // At once: the success sound, the player's controls and camera off.
    EXPECT_EQ(countOf(startedSounds(h), "lever.wav"), 1);
    // No frame has run since the check, so these must be switched off inside CheckCombination
    // itself and not by the sequence that follows.
    EXPECT_FALSE(movement->enabled());
    EXPECT_FALSE(probe->enabled());
    EXPECT_FALSE(playerCamera->enabled());
    EXPECT_TRUE(playerCamera->gameObject()->activeSelf()) << "switched off as a component";
    EXPECT_FALSE(cutscene->activeSelf());

    // The next frame: the cut-scene camera shows, the door waits half a second.
    h.step();
    EXPECT_TRUE(cutscene->activeSelf());
    EXPECT_FALSE(h.vaultOpened());
    // Half a second is 32 frames of 1/64 s: after 31 the door is still shut, and the next one
    // opens it.
    h.step(frames(0.5) - 1);
    EXPECT_FALSE(h.vaultOpened());
    h.step();
    EXPECT_TRUE(h.vaultOpened());
    EXPECT_EQ(h.light()->color, Color::green());

    // The door is watched for cutsceneDuration; at a time scale of 0 the cut-scene stands still.
    h.step(frames(2));
    // The 2 s before the stop and the 1.5 s after it add up to 3.5 s, or 128 + 96 = 224 frames.
    // The 5 s of frames at scale 0 must add nothing, or the view would switch back early.
    Time::setTimeScale(0);
    h.step(frames(5));
    EXPECT_TRUE(cutscene->activeSelf());
    Time::setTimeScale(1);
    h.step(frames(1.5) - 1);
    EXPECT_TRUE(cutscene->activeSelf());
    EXPECT_FALSE(playerCamera->enabled());
    h.step();
    // Back to the player's view, and its controls at the end of that same frame.
    EXPECT_FALSE(cutscene->activeSelf());
    EXPECT_TRUE(playerCamera->enabled());
    EXPECT_TRUE(movement->enabled());
    EXPECT_TRUE(probe->enabled());
    // An enabled component is not enough; the player's camera must also be the main one again.
    EXPECT_EQ(Camera::main(), playerCamera);
}

TEST(LeverPuzzleController, TheCutSceneSkipsWhatIsNotThere) {
    // No player, camera, door or sound: the sequence still runs out and solves nothing twice.
    LeverRoom h({{"LeverPuzzle", "LeverPuzzleController", "playerObject", nullptr},
                 {"LeverPuzzle", "LeverPuzzleController", "cutsceneCamera", nullptr},
                 {"LeverPuzzle", "LeverPuzzleController", "doorToOpen", nullptr},
                 {"LeverPuzzle", "LeverPuzzleController", "successSound", nullptr}});
    // Checked before the puzzle is solved, so the source is added during set-up.
    EXPECT_TRUE(h.puzzle()->getComponent<AudioSource>()) << "an audio source added when it had none";
    h.fit({true, false, true});
    h.puzzle()->CheckCombination();
    // The player is still in the scene; the controller merely has no reference to it, so it must
    // leave the controls alone.
    EXPECT_TRUE(h.get<game::PlayerMovement>("Player")->enabled());
    // Longer than the half-second wait and the 3.5 s of watching together, so every stage of the
    // sequence has had its turn with its reference null.
    h.step(frames(5));
    EXPECT_FALSE(h.vaultOpened());
    EXPECT_FALSE(h.find("CutsceneCamera")->activeSelf());
    EXPECT_EQ(h.log().errorCount(), 0);
}
