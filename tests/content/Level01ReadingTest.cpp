// The first level's letters and audio logs in both languages: each letter opens with its
// picture and shows its text from the string table; each recorder plays the voice of the
// selected language with its subtitle; and every text fits its label, large enough to read, on a
// 1280x720 screen and on a phone's 960x540.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/physics/Collider.h"
#include "game/ambience/AudioLogItem.h"
#include "game/interaction/PlayerInspector.h"
#include "game/player/PlayerMovement.h"
#include "tests/content/StringTables.h"
#include "tests/game/player/PlayerRoom.h"
#include "tests/support/Harness.h"

using namespace sb;
using game::test::state;
using sb::test::Harness;
using sb::test::HarnessOptions;
using sb::test::stringTable;

namespace {

// One run of the first level, ready for reading. The options come from a lambda called on the
// spot, because the harness takes its language when it is constructed and h is built in the
// initializer list. With the creature off and the player's movement disabled, the position and
// view set by lookAt stay put while the tests press keys.
struct Reader {
    Harness h;
    explicit Reader(const char* locale)
        : h([locale] {
              HarnessOptions o;
              o.locale = locale;
              return o;
          }()) {
        h.loadScene("Level_01");
        h.find("Creature")->setActive(false);  // nothing to interrupt
        h.get<game::PlayerMovement>("Player")->setEnabled(false);  // the test turns the view
        h.step(2);
    }
    // Stands the player there and looks at the centre of the target's collider.
    void lookAt(Vec3 standAt, const std::string& target) {
        // The player is moved before the camera is turned: the camera is the player's child, so
        // the direction to the target depends on where the player stands. Turning first would
        // leave the view aimed from the old spot.
        h.find("Player")->transform()->setPosition(standAt);
        h.step();
        h.find("Player/PlayerCamera")->transform()->lookAt(h.get<Collider>(target)->bounds().center);
        h.step(2);
    }
    void inspect() {
        // The same key opens an item, moves it on and closes it, so what a press does depends on
        // how many came before it.
        h.play("0 key E press");
        h.step(3);
    }
    // Reads a field of the inspector by name; the tests compare the result with the scene path of
    // the item looked at.
    Json inspector(const char* field) { return state(h.get<game::PlayerInspector>("Player/PlayerCamera"), field); }
};

}  // namespace

// Counts key presses per letter. With a text entry there are three: the picture, the text over it,
// then closed. The drawing has no entry, so its second press closes it.
TEST(Level01Reading, EveryLetterOpensWithItsPictureAndShowsItsTextInTheSelectedLanguage) {
    Json texts = stringTable("Letters");
    struct Case {
        const char* path;
        const char* image;
        const char* entry;  // null: a letter without text
        Vec3 standAt;
    } cases[] = {
        {"Letters/LetterReception", "images/letter_reception.png", "letter.reception", {0.9f, 1, 2.8f}},
        {"Letters/LetterLab", "images/letter_lab.png", "letter.lab", {6.4f, 1, 17.3f}},
        {"Letters/DrawingLab", "images/drawing_lab.png", nullptr, {8.0f, 1, 12.8f}},
        {"Letters/LetterCode", "images/letter_code.png", "letter.code", {0.55f, 1, 29.7f}},
    };
    for (const char* locale : {"en", "pt"}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " in " + locale);
            // A new run for each letter and language, eight in all, so no letter depends on what
            // an earlier one left open.
            Reader r(locale);
            r.lookAt(c.standAt, c.path);
            EXPECT_TRUE(r.h.find("Canvas/InspectPromptPC")->activeSelf());
            EXPECT_EQ(r.inspector("currentInspectableItem"), c.path);
            r.inspect();
            ASSERT_TRUE(r.h.find("Canvas/LetterView")->activeSelf());
            EXPECT_EQ(r.h.get<Image>("Canvas/LetterView/Note")->sprite->path, c.image);
            EXPECT_TRUE(Input::pointerVisible());
            r.inspect();
            // The second press has already been made here. For the drawing it was the closing one,
            // so the checks below this block hold for both kinds.
            if (c.entry) {
                EXPECT_TRUE(r.h.find("Canvas/LetterView/NoteText")->activeSelf());
                EXPECT_EQ(r.h.get<Text>("Canvas/LetterView/NoteText")->text, texts[c.entry][locale]);
                r.inspect();
            }
            EXPECT_FALSE(r.h.find("Canvas/LetterView")->activeSelf());
            EXPECT_TRUE(Input::pointerLocked());
        }
    }
    // The code is the same in both languages.
    auto code = [&](const char* locale) {
        // Takes the first run of digits in the text. In "Code 4821." begin is 5 and the next
        // non-digit is at 9, so 4 characters are cut out. If the digits end the text, the second
        // search gives npos, and substr stops at the end of the string.
        std::string s = texts["letter.code"][locale];
        size_t begin = s.find_first_of("0123456789");
        return begin == std::string::npos ? std::string() : s.substr(begin, s.find_first_not_of("0123456789", begin) - begin);
    };
    // The length is checked as well as the equality: two texts without digits would both give an
    // empty string and compare equal.
    EXPECT_EQ(code("en").size(), 4u);
    EXPECT_EQ(code("en"), code("pt"));
}

TEST(Level01Reading, EveryRecorderPlaysTheSelectedLanguagesVoiceWithItsSubtitle) {
    Json logs = stringTable("AudioLogs");
    struct Case {
        const char* path;
        const char* entry;
        Vec3 standAt;
    } cases[] = {
        {"Recorders/RecorderCorridor", "log.corridor", {0.2f, 1, 11.0f}},
        {"Recorders/RecorderSecurity", "log.security", {-0.55f, 1, 29.7f}},
    };
    for (const char* locale : {"en", "pt"}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " in " + locale);
            Reader r(locale);
            r.lookAt(c.standAt, c.path);
            EXPECT_EQ(r.inspector("currentAudioLog"), c.path);
            r.inspect();
            EXPECT_EQ(state(r.h.get<game::AudioLogItem>(c.path), "isPlaying"), true);
            EXPECT_TRUE(r.h.find("Canvas/SubtitlePanel")->activeSelf());
            EXPECT_EQ(r.h.get<Text>("Canvas/SubtitlePanel/Line")->text, logs[c.entry][locale]);
            // The table keeps the clip beside the subtitle, under the same name with ".voice"
            // added: "log.corridor" has its clip in "log.corridor.voice".
            std::string voice = logs[std::string(c.entry) + ".voice"][locale];
            int playing = 0;
            // Counting the matching voices, and asking for exactly one, catches a recorder that is
            // silent, speaks the other language, plays without a position in the room or starts
            // twice.
            for (auto& v : r.h.scene().system<AudioSystem>().voices())
                if (v.clip == voice && v.spatial) ++playing;
            EXPECT_EQ(playing, 1) << voice;
            EXPECT_EQ(r.h.log().errorCount(), 0);
        }
    }
}

// Lays out every table entry with the label's own settings instead of opening each letter and
// recorder, so a text added to a table under these prefixes is covered without a change here.
TEST(Level01Reading, EveryTextFitsItsLabelLargeEnoughToReadOnALaptopAndAPhone) {
    struct Label {
        const char* path;
        const char* table;
        const char* prefix;
    } labels[] = {{"Canvas/LetterView/NoteText", "Letters", "letter."},
                  {"Canvas/SubtitlePanel/Line", "AudioLogs", "log."}};
    for (auto [width, height] : {std::pair{1280, 720}, {960, 540}}) {
        Harness h;
        // The size is set before the scene loads, and the scale is read only after a step with the
        // panels shown.
        h.input().setScreenSize(width, height);
        h.loadScene("Level_01");
        // NoteText is listed besides its parent because it is switched on separately from the
        // letter's view.
        for (const char* panel : {"Canvas/LetterView", "Canvas/LetterView/NoteText", "Canvas/SubtitlePanel"})
            h.find(panel)->setActive(true);
        h.step();
        float scale = h.get<Canvas>("Canvas")->scaleFactor();
        for (auto& label : labels) {
            auto* text = h.get<Text>(label.path);
            Rect rect = ui::screenRectOf(h.find(label.path));
            Vec2 size = rect.max - rect.min;
            // Font sizes are in canvas units and the limit is in screen pixels. At a scale of 0.5
            // a size of 36 gives 18 and passes, while 34 gives 17 and fails.
            int pixels = int(std::lround(text->fontSize * scale));
            EXPECT_GE(pixels, 18) << label.path << " at " << width << "x" << height;
            Json entries = stringTable(label.table);
            for (auto& [entry, languages] : entries.items()) {
                // rfind from position 0 finds the prefix only at the start of the name. The
                // ".voice" entries share the prefix but name clips, not text to show.
                if (entry.rfind(label.prefix, 0) != 0 || entry.find(".voice") != std::string::npos) continue;
                for (auto& [locale, value] : languages.items()) {
                    SCOPED_TRACE(entry + " in " + locale + " at " + std::to_string(width) + "x" + std::to_string(height));
                    std::string s = value;
                    // The glyph size and the box are both in screen pixels, so the layout's height
                    // and line widths compare directly with the box.
                    TextLayout layout = layoutText(s, pixels, size, text->alignment, text->wrap);
                    EXPECT_LE(layout.height, size.y);
                    for (auto& line : layout.lines) EXPECT_LE(line.width, size.x);
                    // A '?' in the layout that the text doesn't have stands for a letter the font
                    // lacks. Counting bytes is enough for the text, since in UTF-8 a '?' byte is
                    // never part of a longer character.
                    int unknown = 0;
                    for (auto& q : layout.quads) unknown += q.codepoint == U'?';
                    EXPECT_EQ(unknown, int(std::count(s.begin(), s.end(), '?'))) << "every letter in the font";
                }
            }
        }
    }
}
