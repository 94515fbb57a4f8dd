// The keypad safe: typing and checking codes, the right code's open sequence, the wrong code's
// reset, enabling, the solved flag kept in the preferences for later runs, and bad safe ids and
// preference files.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <sstream>

#include "engine/core/Tags.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/puzzles/KeypadPuzzle.h"
#include "game/puzzles/SafeObject.h"
#include "tests/game/puzzles/PuzzleTest.h"

using namespace sb;
using namespace puzzle_test;
using game::KeypadPuzzle;
using game::SafeObject;

namespace {

// A safe is loaded from its scene, its panel is opened through the safe body, and codes are
// entered either by calling the keypad or by scripted mouse, touch, keyboard and pad input. A
// right code sets the solved flag and saves it at once, then the door opens after half a second
// and the panel closes a second later; a wrong code is wiped after one second. Tests therefore
// step to the frame before a change and then one frame more. Stored flags and field overrides have
// to be in place before a Safe is constructed, because the scene is loaded there.
constexpr const char* kScene = STILLBREATH_TEST_DATA "/puzzles/KeypadSafe.json";

// The safe of tests/data/puzzles/KeypadSafe.json, with its panel open.
struct Safe {
    // The only thing kept is the harness, which must outlive the Safe. Every object is looked up
    // again on each call, so no pointer into a scene is held between calls.
    test::Harness& h;
    explicit Safe(test::Harness& harness, bool open = true) : h(harness) {
        h.loadSceneFile(kScene);
        h.step();
        // An already solved safe has to be built with open false: its body has lost the
        // SafeObject, and there would be nothing to call Interact on.
        if (open) body()->getComponent<SafeObject>()->Interact();
    }
    KeypadPuzzle* keypad() { return h.get<KeypadPuzzle>("Safe"); }
    GameObject* panel() { return h.find("Canvas/KeypadPanel"); }
    Text* display() { return h.get<Text>("Canvas/KeypadPanel/Display"); }
    Text* status() { return h.get<Text>("Canvas/KeypadPanel/Status"); }
    GameObject* door() { return h.find("Safe/Door"); }
    GameObject* body() { return h.find("Safe/Body"); }
    bool solved() { return state(keypad(), "isSolved").get<bool>(); }
    std::string input() { return state(keypad(), "currentInput").get<std::string>(); }
    // Open: the door gone, the body no longer offered to the probe.
    bool open() { return !door()->activeSelf() && body()->layer() == 0 && !body()->getComponent<SafeObject>(); }
    void type(const std::string& digits) {
        // Sends one byte per key, which suits plain digits only. A character of several bytes has
        // to go to AddDigit whole, as in the table of codes below.
        for (char d : digits) keypad()->AddDigit(std::string(1, d));
    }
};

// A file that cannot be opened reads as empty text, so a comparison fails with a message instead
// of the test stopping.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(KeypadPuzzle, TypesDigitsAndChecksTheCode) {
    // The limit is compared with the length before the key goes in. With maxDigits 4, "806" is 3
    // long, so "71" is still accepted and makes 5. With maxDigits 3, two accents count 2 and leave
    // room for the "1"; counted as UTF-8 bytes they would be 4 and the "1" would be refused. The
    // emoji counts 2, so with maxDigits 2 the "1" after it is refused.
    struct Case {
        const char* label;
        const char* password;
        int maxDigits;
        std::vector<std::string> keys;
        const char* shown;
        bool granted;
    } cases[] = {
        {"the right code", "8067", 4, {"8", "0", "6", "7"}, "8067", true},
        {"a wrong code", "8067", 4, {"1", "2", "3", "4"}, "1234", false},
        {"enter with nothing typed", "8067", 4, {}, "", false},
        {"an empty code, nothing typed", "", 4, {}, "", true},
        {"keys past maxDigits only beep", "8067", 4, {"8", "0", "6", "7", "1"}, "8067", true},
        {"a code longer than maxDigits cannot be typed", "12345", 4, {"1", "2", "3", "4", "5"}, "1234", false},
        {"a key of several digits goes in whole", "8067", 4, {"80", "67"}, "8067", true},
        {"... and may go past maxDigits", "80671", 4, {"806", "71"}, "80671", true},
        {"maxDigits 0 takes nothing", "", 0, {"1"}, "", true},
        {"lengths count UTF-16 units: two accents are two", "éé1", 3, {"é", "é", "1"}, "éé1", true},
        {"... and a character beyond the basic plane two", "😀", 2, {"😀", "1"}, "😀", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::Harness h(options());
        Safe safe(h);
        safe.keypad()->password = c.password;
        safe.keypad()->maxDigits = c.maxDigits;
        for (auto& k : c.keys) safe.keypad()->AddDigit(k);
        EXPECT_EQ(safe.display()->text, c.shown);
        safe.keypad()->CheckPassword();

        EXPECT_EQ(safe.solved(), c.granted);
        EXPECT_EQ(safe.status()->text, c.granted ? "GRANTED" : "DENIED");
        EXPECT_EQ(safe.status()->color, c.granted ? Color::green() : Color::red());
        auto sounds = startedSounds(h);
        // Refused keys count as well: the five keys of the maxDigits case and the check make 6
        // beeps.
        EXPECT_EQ(countOf(sounds, "keypad_key.wav"), int(c.keys.size()) + 1) << "every key beeps, enter too";
        EXPECT_EQ(countOf(sounds, "keypad_success.wav"), c.granted ? 1 : 0);
        EXPECT_EQ(countOf(sounds, "keypad_error.wav"), c.granted ? 0 : 1);
        EXPECT_EQ(h.engine().prefs().getInt("Oywis_Efhdtzhmf"), c.granted ? 1 : 0);
    }
}

TEST(KeypadPuzzle, TheRightCodeOpensTheSafeThenClosesThePanel) {
    test::Harness h(options());
    Safe safe(h);
    EXPECT_TRUE(safe.panel()->activeSelf());
    EXPECT_FALSE(Input::pointerLocked());
    EXPECT_TRUE(Input::pointerVisible());

    safe.type("8067");
    safe.keypad()->CheckPassword();
    // Saved at once, before anything moves.
    EXPECT_NE(fileText(h.prefsFile()).find("\"Oywis_Efhdtzhmf\": 1"), std::string::npos) << fileText(h.prefsFile());

    // Stops one frame short of the half second, so the next step has to be the one that opens the
    // door.
    h.step(frames(0.5) - 1);
    EXPECT_TRUE(safe.door()->activeSelf());
    EXPECT_EQ(safe.body()->layer(), *Layers::fromName("Interactable"));
    h.step();
    EXPECT_TRUE(safe.open()) << "half a second after the code";
    EXPECT_TRUE(safe.panel()->activeSelf());

    // While it runs and after it, the keys only beep (there is room for more digits); the code
    // and "GRANTED" stay.
    safe.keypad()->maxDigits = 8;
    safe.keypad()->AddDigit("1");
    safe.keypad()->ClearInput();
    safe.keypad()->CheckPassword();
    // One beep for each of the three calls above. The beeps of the typed code are not among them,
    // since frames have run since then.
    EXPECT_EQ(countOf(startedSounds(h), "keypad_key.wav"), 3);
    EXPECT_EQ(safe.display()->text, "8067");
    EXPECT_EQ(safe.status()->text, "GRANTED");

    // No frame has passed since the door opened, so this second starts there and the panel closes
    // 1.5 seconds after the code.
    h.step(frames(1.0) - 1);
    EXPECT_TRUE(safe.panel()->activeSelf());
    h.step();
    EXPECT_FALSE(safe.panel()->activeSelf()) << "a second after the door";
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_FALSE(Input::pointerVisible());
    safe.keypad()->ClearInput();
    EXPECT_EQ(countOf(startedSounds(h), "keypad_key.wav"), 0) << "a hidden panel's clear key gives no beep";
}

TEST(KeypadPuzzle, AWrongCodeIsClearedASecondAfterEachTry) {
    test::Harness h(options());
    Safe safe(h);
    safe.type("12");
    safe.keypad()->CheckPassword();
    // The two tries overlap. The first, "12", is checked at 0 and due for its reset at 1 second;
    // the second, "123", is checked at 0.5 and due at 1.5.
    h.step(frames(0.5));
    EXPECT_EQ(safe.display()->text, "12") << "the wrong code stays on show";
    // Typing goes on meanwhile; a second try half a second later starts its own reset.
    safe.type("3");
    safe.keypad()->CheckPassword();
    safe.type("4");
    // The 4 came after the second check and is simply added: a denied code does not lock the
    // keypad while its reset is pending.
    EXPECT_EQ(safe.display()->text, "1234");
    h.step(frames(0.5) - 1);
    EXPECT_EQ(safe.display()->text, "1234");
    EXPECT_EQ(safe.status()->text, "DENIED");
    h.step();
    EXPECT_EQ(safe.display()->text, "") << "a second after the first try";
    EXPECT_EQ(safe.status()->text, "");
    EXPECT_EQ(safe.status()->color, Color::red()) << "the colour is left as it was";
    EXPECT_EQ(countOf(startedSounds(h), "keypad_key.wav"), 0) << "the reset makes no sound";

    safe.type("5");
    h.step(frames(0.5));
    EXPECT_EQ(safe.input(), "") << "the second try's reset clears what was typed after it";

    // A reset due after the right code leaves the solved keypad alone.
    safe.keypad()->CheckPassword();
    // The check just before this, on an empty input, was denied and has a reset due in one second.
    // The right code goes in before that.
    safe.type("8067");
    safe.keypad()->CheckPassword();
    // Long enough for that reset to fall due, but short of the 1.5 seconds at which the panel
    // closes.
    h.step(frames(1.0));
    EXPECT_EQ(safe.display()->text, "8067");
    EXPECT_EQ(safe.status()->text, "GRANTED");
}

TEST(KeypadPuzzle, ItsDelaysStandStillAtTimeScaleZero) {
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "the open sequence" : "the wrong code's reset");
        test::Harness h(options());
        Safe safe(h);
        safe.type(right ? "8067" : "1111");
        safe.keypad()->CheckPassword();
        Time::setTimeScale(0);
        // Three seconds of frames outlast both the reset's 1 second and the open sequence's 1.5,
        // so a delay counted in real time or in frames would show here.
        h.step(frames(3));
        EXPECT_EQ(safe.display()->text, right ? "8067" : "1111");
        EXPECT_TRUE(safe.door()->activeSelf());
        EXPECT_TRUE(safe.panel()->activeSelf());
        Time::setTimeScale(1);
        // Just enough for the whole open sequence, 0.5 and then 1 second, and more than the reset
        // needs. Nothing of either delay may be lost to the pause.
        h.step(frames(1.5));
        EXPECT_EQ(safe.display()->text, right ? "8067" : "");
        EXPECT_EQ(safe.open(), right);
        EXPECT_EQ(safe.panel()->activeSelf(), !right);
    }
}

TEST(KeypadPuzzle, EnablingClearsItAndClosesThePanelOnceSolved) {
    test::Harness h(options());
    Safe safe(h);
    safe.type("12");
    safe.keypad()->CheckPassword();
    GameObject* keypadObject = safe.keypad()->gameObject();
    keypadObject->setActive(false);
    keypadObject->setActive(true);
    // No frame has run since the denied check, so this clearing comes from enabling and not from
    // the one second reset.
    EXPECT_EQ(safe.input(), "");
    EXPECT_EQ(safe.display()->text, "");
    EXPECT_EQ(safe.status()->text, "");
    EXPECT_TRUE(safe.panel()->activeSelf()) << "an unsolved keypad leaves its panel";
    EXPECT_FALSE(Input::pointerLocked());

    // Deactivated during its open sequence: the sequence ends there, and enabling the solved
    // keypad again closes the panel at once.
    safe.type("8067");
    safe.keypad()->CheckPassword();
    keypadObject->setActive(false);
    // Longer than the full sequence, so a sequence that went on while the object was inactive
    // would have removed the door.
    h.step(frames(2));
    keypadObject->setActive(true);
    EXPECT_TRUE(safe.door()->activeSelf()) << "the door step never came";
    EXPECT_FALSE(safe.panel()->activeSelf());
    EXPECT_TRUE(Input::pointerLocked());
    EXPECT_FALSE(Input::pointerVisible());
}

TEST(KeypadPuzzle, ASolvedSafeStartsOpenInLaterRuns) {
    // Run 1: solved, then the game quits.
    test::Harness h(options());
    {
        Safe safe(h);
        safe.type("8067");
        // No step follows: the run ends in the same frame as the check, and the flag must already
        // be saved for the next run to find it.
        safe.keypad()->CheckPassword();
    }
    struct Case {
        const char* label;
        std::optional<int> stored;  // none: the flag the first run saved
        bool open;
    } cases[] = {{"solved in the run before", std::nullopt, true},
                 {"a stored 2 is not solved", 2, false},
                 {"a stored 0 is not solved", 0, false},
                 {"a stored -1 is not solved", -1, false}};
    // The order of the cases matters. The first relies on the flag saved by the run above, and the
    // later ones overwrite that flag with their own value.
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        h.restart();
        // Stored after the restart and before the scene is loaded, because the keypad takes up the
        // flag when it starts.
        if (c.stored) h.engine().prefs().setInt("Oywis_Efhdtzhmf", *c.stored);
        Safe safe(h, false);
        EXPECT_EQ(safe.solved(), c.open);
        EXPECT_EQ(safe.open(), c.open) << "from the first frame, without input";
        Input::lockPointer();
        h.step(2);
        EXPECT_EQ(h.find("Prompt")->activeSelf(), !c.open) << "the probe offers only a closed safe";
        // Safes sharing the default id share the flag; another id has its own.
        EXPECT_EQ(!h.find("OtherSafe/Door")->activeSelf(), c.open);
        EXPECT_TRUE(h.find("ThirdSafe/Door")->activeSelf());
    }
}

TEST(KeypadPuzzle, AnySafeIdIsStoredAndReadBackWithoutHarmToOtherKeys) {
    // Quotes, line breaks and backslashes need escaping in JSON, and the path would show up as a
    // stray file if an id were used as a file name. The last id is not valid UTF-8; its length of
    // 8 is the two raw bytes and the six characters after them.
    const std::string ids[] = {"", "cofre \"1\"", "linha\nnova\ttab\\", "../../outside/prefs", "ключ 金庫",
                               std::string("\xff\xfe bytes", 8)};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // Declared before the harness, so it is destroyed after it and the folder outlasts the
        // preferences kept there.
        test::TempDir dir;
        test::HarnessOptions o = options();
        o.prefsFile = dir.file("prefs.json");
        test::Harness h(o);
        h.engine().prefs().setFloat("Volume", 0.25f);
        h.engine().prefs().setInt("HasChosenInitialLanguage", 1);
        h.engine().prefs().save();
        // Called before each of the two scene loads, so that both runs use the same id.
        auto useId = [&] { h.engine().addFieldOverride({"Safe", "KeypadPuzzle", "safeID", Json(id)}); };
        useId();
        {
            Safe safe(h);
            safe.type("8067");
            safe.keypad()->CheckPassword();
        }
        EXPECT_EQ(h.log().errorCount(), 0);
        h.restart();
        useId();
        Safe safe(h, false);
        EXPECT_TRUE(safe.open()) << "read back in the next run";
        EXPECT_TRUE(h.find("OtherSafe/Door")->activeSelf()) << "the default id is another flag";
        // The fallback of 1 differs from the stored 0.25, so a lost key cannot pass for a kept
        // one.
        EXPECT_EQ(h.engine().prefs().getFloat("Volume", 1), 0.25f);
        EXPECT_EQ(h.engine().prefs().getInt("HasChosenInitialLanguage"), 1);
        std::vector<std::string> files;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"prefs.json", "prefs.json.lock"})) << "nothing beside the file and its lock";
    }
}

TEST(KeypadPuzzle, AnUnreadablePreferenceFileIsKeptAsideAndTheSolveSaved) {
    test::TempDir dir;
    test::HarnessOptions o = options();
    o.prefsFile = dir.file("prefs.json");
    { std::ofstream(o.prefsFile) << "{ \"int\": { \"Oywis_Efhdtzhmf\": "; }
    // Built after the broken file is written, so the harness meets it as its existing preferences.
    // The text stops in the middle of a value and is not valid JSON.
    test::Harness h(o);
    {
        Safe safe(h);
        EXPECT_FALSE(safe.solved());
        safe.type("8067");
        safe.keypad()->CheckPassword();
    }
    EXPECT_EQ(fileText(dir.file("prefs.json.unreadable")), "{ \"int\": { \"Oywis_Efhdtzhmf\": ") << "kept as it was";
    // One error for the whole run: the solve and its save add no second one.
    EXPECT_EQ(h.log().errorCount(), 1);
    h.restart();
    Safe safe(h, false);
    EXPECT_TRUE(safe.open());
}

TEST(KeypadPanel, IsPlayedWithTheMouseTouchKeysOrAPad) {
    // Each way of pressing a key of the panel, as input-script lines at time 0.
    using Press = std::function<std::string(test::Harness&, const std::string& key)>;
    // Needs the scene loaded, since it takes the key's place on screen from the live panel. That
    // is why a press is built just before it is played.
    auto centre = [](test::Harness& h, const std::string& key) {
        return ui::screenRectOf(h.find("Canvas/KeypadPanel/" + key)).center();
    };
    struct Case {
        const char* label;
        Press press;
    } cases[] = {
        {"mouse",
         [&](test::Harness& h, const std::string& key) {
             // The pointer is moved at once, while the line is being built; the script itself
             // carries only the button.
             h.input().setPointerPosition(centre(h, key));
             return std::string("key Mouse0 press");
         }},
        {"touch",
         [&](test::Harness& h, const std::string& key) {
             Vec2 at = centre(h, key);
             // The caller puts "0 " before the first line only, so the second line brings its own
             // time and lifts the finger 0.02 seconds later.
             return "touch 1 down " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n0.02 touch 1 up";
         }},
        {"keyboard", [](test::Harness&, const std::string& key) {
             // "Key7" loses its first three letters and becomes "key Digit7 press"; Enter is the
             // Return key.
             return std::string(key == "Enter" ? "key Return press" : "key Digit" + key.substr(3) + " press");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::Harness h(options());
        Safe safe(h);
        for (const char* key : {"Key7", "Key3", "Key9", "Key1", "Enter"}) {
            h.play("0 " + c.press(h, key) + "\n");
            h.run(0.1);
        }
        EXPECT_EQ(safe.display()->text, "7391");
        EXPECT_EQ(safe.status()->text, "DENIED") << "the fixture's code is the default";
        // The typed digits are still on show, since only 0.1 seconds of the reset's second have
        // passed. Changing the code to match them lets Enter alone open the safe.
        safe.keypad()->password = "7391";
        h.play("0 " + c.press(h, "Enter") + "\n");
        // A little over the 1.5 seconds the door and the panel need together.
        h.run(1.6);
        EXPECT_TRUE(safe.open());
        EXPECT_FALSE(safe.panel()->activeSelf());
    }
}

TEST(KeypadPanel, APadMovesBetweenKeysAndReturnIsOnlyEnter) {
    test::Harness h(options());
    Safe safe(h);
    // Nothing selected: the first move picks the top-left key; then right, and A presses.
    h.play("0 pad button 11 press\n0.05 pad button 0 press\n0.1 pad button 13 press\n0.15 pad button 0 press\n");
    h.run(0.2);
    // The first move only selects the 1 and the press types it; the move right reaches the 2.
    EXPECT_EQ(safe.display()->text, "12");
    // A clicked key is the selected control; Return still only checks the code.
    h.input().setPointerPosition(ui::screenRectOf(h.find("Canvas/KeypadPanel/Key7")).center());
    h.play("0 key Mouse0 press\n0.05 key Return press\n");
    h.run(0.1);
    // Had Return also pressed the selected key, a second 7 would stand here.
    EXPECT_EQ(safe.display()->text, "127");
    EXPECT_EQ(safe.status()->text, "DENIED");
    // With the panel closed its keys do nothing.
    safe.keypad()->ClosePanel();
    // Outlasts the reset of the denied "127", so input and status are empty before the keys are
    // tried. A working Digit5 would then leave a 5, and a working Return would show "DENIED".
    h.run(1.1);
    h.play("0 key Digit5 press\n0.05 key Return press\n");
    h.run(0.1);
    EXPECT_EQ(safe.input(), "");
    EXPECT_EQ(safe.status()->text, "");
}
