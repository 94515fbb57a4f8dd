// The inspector: what its ray finds, the letter's steps with the inspect input, the pointer it
// frees and puts back, the input modes, and the letter's text arriving from the string tables.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/locale/LocalizationService.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ambience/AudioLogItem.h"
#include "tests/game/interaction/ReadingRoom.h"

using namespace sb;
using game::test::ReadingRoom;
using game::test::set;
using game::test::state;

namespace {
// The label's expected content in the cases that select locale 0. The Portuguese case spells out
// its own string, so this one also stands for the default language.
constexpr const char* kLetterText = "The code is on the back.";
}

// The yaws are 45 degrees apart, so each case aims at one object of the ring. The two cases with a
// letter above or below the collider show that the inspector looks on the collider's own object
// and searches neither parents nor children.
TEST(PlayerInspector, FindsWhatItsRayMeetsOnTheObjectThatCarriesTheCollider) {
    struct Case {
        const char* label;
        float yaw;
        bool prompt;
        Json letter, log;  // the references it holds
        bool opens;        // the inspect key opens a letter
        const char* plays; // or plays this recorder
        // The objects stand 2 m from the eye: 2.5 reaches them, while the last case sets 1.7 and
        // so misses the very letter that the first case opens at yaw 0.
        float reach = 2.5f;
    } cases[] = {
        {"a letter with text", 0, true, "Letter", nullptr, true, nullptr},
        {"a letter without text", 45, true, "Blank", nullptr, true, nullptr},
        {"tagged, without a letter: a prompt, nothing opens", 90, true, nullptr, nullptr, false, nullptr},
        {"a recorder", 135, true, nullptr, "Recorder", false, "Recorder"},
        {"a recorder that also carries a letter: the log wins", 180, true, nullptr, "Both", false, "Both"},
        {"the letter's collider on its child", 225, false, nullptr, nullptr, false, nullptr},
        {"the collider's object is a letter's parent", 270, false, nullptr, nullptr, false, nullptr},
        {"a plain crate", 315, false, nullptr, nullptr, false, nullptr},
        {"a letter out of reach", 0, false, nullptr, nullptr, false, nullptr, 1.7f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReadingRoom room({set("Eye", "PlayerInspector", "inspectDistance", c.reach)});
        Input::lockPointer();
        room.look(c.yaw);
        EXPECT_EQ(room.shown("Canvas/PromptPC"), c.prompt);
        EXPECT_FALSE(room.shown("Canvas/PromptMobile"));
        // A held reference reads as the name of its object and an empty one as null. A nullptr in
        // the case therefore demands that the inspector holds nothing of that kind, as with
        // "Both", where the letter reference must stay empty.
        EXPECT_EQ(room.inspectorState("currentInspectableItem"), c.letter);
        EXPECT_EQ(room.inspectorState("currentAudioLog"), c.log);
        room.pressInspect();
        EXPECT_EQ(room.inspectorState("isInspecting"), c.opens);
        EXPECT_EQ(room.shown("Canvas/Inspection"), c.opens);
        // Both recorders are checked in each case, so playing the wrong one fails too. The
        // expectation tests c.plays before it builds a string from it, because a std::string must
        // not be made from a null pointer.
        for (const char* recorder : {"Recorder", "Both"})
            EXPECT_EQ(state(room.get<game::AudioLogItem>(recorder), "isPlaying"), c.plays && recorder == std::string(c.plays))
                << recorder;
    }
}

// Each press is compared with a full row of expected state, so a step that changes one part and
// forgets another is caught. The letter with text needs three presses to close, the blank one two.
TEST(PlayerInspector, StepsThroughALetterWithEachInspectInput) {
    // What shows after each press: the picture, the text over the dimmed picture, closed; a
    // letter without text closes on the second press.
    struct Shown {
        // The first two are the inspector's own flags. The view is judged with its parents, the
        // label by its own switch alone.
        bool inspecting, showingText, view, label;
        Color tint;
        bool picture;
    };
    const Color white = Color::white(), dim(0.3f, 0.3f, 0.3f, 1);
    // Closing removes the sprite but leaves the tint where it was. A letter closed from its text
    // therefore ends dim, and one closed from its picture, which was never dimmed, ends white.
    const Shown open{true, false, true, false, white, true}, text{true, true, true, true, dim, true},
        closed{false, false, false, false, dim, false}, closedFromPicture{false, false, false, false, white, false};
    struct Case {
        const char* label;
        float yaw;
        std::vector<Shown> steps;
    } cases[] = {
        {"with text", 0, {open, text, closed}},
        {"without text", 45, {open, closedFromPicture}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReadingRoom room;
        room.look(c.yaw);
        auto* image = room.get<Image>("Canvas/Inspection/Note");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("press " + std::to_string(i + 1));
            const Shown& s = c.steps[i];
            room.pressInspect();
            EXPECT_EQ(room.inspectorState("isInspecting"), s.inspecting);
            EXPECT_EQ(room.inspectorState("isShowingText"), s.showingText);
            EXPECT_EQ(room.shown("Canvas/Inspection"), s.view);
            // The label's own flag is read, not shown(): under a closed view shown() would be
            // false whatever the flag says, and a label left switched on would go unnoticed.
            EXPECT_EQ(room.find("Canvas/Inspection/NoteText")->activeSelf(), s.label);
            EXPECT_EQ(image->color, s.tint);
            // A null sprite is read as an empty path, so the closed rows also prove that the
            // picture was let go.
            EXPECT_EQ(image->sprite ? image->sprite->path : "", s.picture ? "images/letter.png" : "");
            // An implication: it binds only while a letter is open. The prompt's return is checked
            // once, after the last press.
            EXPECT_TRUE(!s.inspecting || !room.shown("Canvas/PromptPC")) << "no prompt while a letter is open";
        }
        EXPECT_TRUE(room.shown("Canvas/PromptPC")) << "the ray finds the letter again";
    }
}

// The blank letter at yaw 45 is used because two presses are its whole life: the first opens it
// and the second closes it, with no text step between.
TEST(PlayerInspector, FreesThePointerAndPutsItsLockBack) {
    struct Case {
        const char* label;
        bool lockedBefore;
    } cases[] = {{"locked in play", true}, {"free, as with the inventory open", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReadingRoom room;
        // The pointer is set after the room is built and before the first press, since the
        // inspector takes the state it finds at opening as the one to restore.
        if (c.lockedBefore) Input::lockPointer();
        else Input::freePointer();
        room.look(45);
        room.pressInspect();
        EXPECT_FALSE(Input::pointerLocked());
        EXPECT_TRUE(Input::pointerVisible());
        // Closing works from this remembered flag. Visibility is the opposite of the lock, so a
        // pointer found free has to stay visible after closing.
        EXPECT_EQ(room.inspectorState("wasCursorLocked"), c.lockedBefore);
        room.pressInspect();
        EXPECT_EQ(Input::pointerLocked(), c.lockedBefore);
        EXPECT_EQ(Input::pointerVisible(), !c.lockedBefore);
    }
}

// The same three inputs, one key and two clicks, run in both modes. In PC mode they give picture,
// text, closed; in Mobile mode the key is ignored, so they give nothing, picture, text.
TEST(PlayerInspector, TheKeyActsInPcModeAndTheOnScreenButtonInBoth) {
    struct Case {
        const char* mode;
        const char* prompt;
        const char* otherPrompt;
        bool keyOpens;
    } cases[] = {{"PC", "Canvas/PromptPC", "Canvas/PromptMobile", true},
                 {"Mobile", "Canvas/PromptMobile", "Canvas/PromptPC", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ReadingRoom room({set("Eye", "PlayerInspector", "currentInputMode", c.mode)});
        room.look(0);
        EXPECT_TRUE(room.shown(c.prompt));
        EXPECT_FALSE(room.shown(c.otherPrompt));
        room.pressInspect();
        EXPECT_EQ(room.inspectorState("isInspecting"), c.keyOpens);
        // The button steps on from there: the text after the key's picture, or the picture.
        room.play("0 click Canvas/InspectButton");
        room.step(2);
        EXPECT_EQ(room.inspectorState("isInspecting"), true);
        // After the first click the PC run is one step ahead: it shows the text, while the Mobile
        // run has only just opened the picture.
        EXPECT_EQ(room.inspectorState("isShowingText"), c.keyOpens);
        room.play("0 click Canvas/InspectButton");
        room.step(2);
        // The second click closes the letter in PC mode and turns to the text in Mobile mode,
        // hence the negation.
        EXPECT_EQ(room.inspectorState("isInspecting"), !c.keyOpens);
        // In front of a recorder the button plays it.
        ReadingRoom logRoom({set("Eye", "PlayerInspector", "currentInputMode", c.mode)});
        // A new room is needed because the Mobile run leaves its letter open in the first one,
        // where a further click would act on that letter.
        logRoom.look(135);
        logRoom.play("0 click Canvas/InspectButton");
        logRoom.step(2);
        EXPECT_EQ(state(logRoom.get<game::AudioLogItem>("Recorder"), "isPlaying"), true);
    }
}

// The label is filled one frame after the text step begins. The cases show that neither closing
// the letter nor stopping game time cancels the pending look-up.
TEST(PlayerInspector, TheTextArrivesWhenItsLookUpCompletes) {
    struct Case {
        const char* label;
        int locale;
        bool closeAtOnce;
        float timeScale;
        const char* expected;
    } cases[] = {
        {"open", 0, false, 1, kLetterText},
        {"in Portuguese", 1, false, 1, "O código está no verso."},
        {"closed before the look-up completes", 0, true, 1, kLetterText},
        {"at a time scale of 0", 0, false, 0, kLetterText},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        ReadingRoom room;
        // The locale is chosen before the letter is opened, so the look-up started by the second
        // press already runs in it.
        LocalizationService::get()->selectLocale(c.locale);
        auto* label = room.get<Text>("Canvas/Inspection/NoteText");
        room.look(0);
        room.pressInspect();  // the picture
        Time::setTimeScale(c.timeScale);
        // pressInspect() would step two frames, and the second would complete the look-up before
        // the old label could be checked. The key is therefore played by hand with a single step.
        room.play("0 key E press");
        room.step();  // the text: its look-up starts
        EXPECT_EQ(room.inspectorState("isShowingText"), true);
        // Called directly so that the letter closes without another frame passing, while the
        // look-up is still under way.
        if (c.closeAtOnce) room.inspector()->DoInspectAction();
        EXPECT_EQ(label->text, "earlier text") << "the label keeps what it held until the look-up completes";
        room.step();
        EXPECT_EQ(label->text, c.expected);
        EXPECT_EQ(room.inspectorState("isInspecting"), !c.closeAtOnce);
        // The time scale is shared by the whole program, so a scale of 0 would carry over into
        // whatever runs next. The EXPECT checks above do not return, so this line is reached even
        // when one fails.
        Time::setTimeScale(1);
    }
}

// The inspector must survive its letter's disappearance: the view stays open with nothing behind
// it until the next input, which then closes it and restores the pointer.
TEST(PlayerInspector, ALetterDestroyedWhileOpenClosesOnTheNextInput) {
    ReadingRoom room;
    Input::lockPointer();
    room.look(0);
    room.pressInspect();
    ASSERT_EQ(room.inspectorState("isInspecting"), true);
    room.scene().destroy(room.find("Letter"));
    // A frame passes before the input, so the destruction has taken effect when the inspector next
    // looks at its letter.
    room.step();
    // Had the letter still been there, this second press would have shown its text; with the
    // letter gone there is none to show, and the press closes the view.
    room.pressInspect();
    EXPECT_EQ(room.inspectorState("isInspecting"), false) << "read as a letter without text";
    EXPECT_FALSE(room.shown("Canvas/Inspection"));
    EXPECT_TRUE(Input::pointerLocked());
}
