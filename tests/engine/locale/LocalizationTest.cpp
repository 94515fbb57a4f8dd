/*
 * Steps a small engine frame by frame to check when string and asset look-ups complete, which
 * locale a run starts in, and what reaches the log when a table or entry is bad. The tables load
 * at the end of the first frame and a look-up finishes on a later one, so a test steps, selects or
 * asks, then steps again before it reads a result. Locale 0 is English and 1 is Portuguese.
 * Choices persist through a preferences file, so the tests of start-up restart the harness and
 * build a scene again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/locale/LocalizationService.h"
#include "engine/locale/LocalizeAssetEvent.h"
#include "engine/locale/LocalizeStringEvent.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/Harness.h"

using namespace sb;
using sb::test::Harness;
using sb::test::HarnessOptions;

namespace {

// The label starts as "before", a text that no locale gives, so a test can tell an untouched label
// from a localised one.
const char* kLabelScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Title", "components": [ { "type": "Text", "text": "before" },
      { "type": "LocalizeStringEvent", "stringReference": { "table": "UiTest", "entry": "title" },
        "target": "Canvas/Title" } ] } ] } ] })";

// Waits on the initialisation and records the frame it resumed in.
class InitWaiter : public Script {
public:
    // Stays 0 until the wait ends; frames count from 1, so 0 means the routine has not resumed.
    uint64_t resumedFrame = 0;
    bool sawLocales = false;
    void Start() override { startRoutine(wait()); }
    Routine wait() {
        co_await LocalizationService::get()->initialization();
        resumedFrame = Time::frameCount();
        // Read at the moment of resuming: the locales must already be listed when a waiter wakes,
        // not some frames later.
        sawLocales = LocalizationService::get()->availableLocales().size() == 2;
    }
};
ComponentType<InitWaiter> waiterRegistration("InitWaiter");

// Fetches the service anew at each call, so no test holds a reference across a restart. The
// pointer is not checked, so a harness must be running.
LocalizationService& service() { return *LocalizationService::get(); }

// Sets (or, with null, unsets) an environment variable for a scope.
class ScopedEnv {
public:
    // Keeps the name's pointer, not a copy, so the name must outlive the scope; string literals
    // do. The old value is copied, because setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was unset before. One that was set to "" holds an
        // empty string and is put back as "", not removed.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(Localization, InitialisationCompletesAfterTheFirstFrame) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [ { "name": "W", "components": [ { "type": "InitWaiter" } ] } ] })"), "");
    // Loading a scene runs no frame, so the service is still without tables here and refuses a
    // selection by returning false.
    EXPECT_FALSE(service().isInitialized());
    EXPECT_TRUE(service().availableLocales().empty()) << "nothing to choose before the tables load";
    EXPECT_EQ(service().selectedLocale(), nullptr);
    EXPECT_FALSE(service().selectLocale(1));
    h.step();
    EXPECT_TRUE(service().isInitialized());
    ASSERT_EQ(service().availableLocales().size(), 2u);
    EXPECT_EQ(service().availableLocales()[0].code, "en");
    EXPECT_EQ(service().availableLocales()[1].code, "pt");
    // Start runs in frame 1 and suspends; the tables load at the end of that frame, so the routine
    // needs this second step to resume, in frame 2.
    h.step();
    auto* w = h.get<InitWaiter>("W");
    EXPECT_EQ(w->resumedFrame, 2u) << "a routine waiting from the first frame's start resumes on the next";
    EXPECT_TRUE(w->sawLocales);
}

TEST(Localization, LookUpCompletesOnALaterFrame) {
    Harness h;
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    h.step(2);
    service().selectLocale(1);
    // Asked for in one frame with Portuguese selected: one hit, a missing entry, a missing table,
    // an entry without Portuguese text, and an empty table name.
    auto found = service().getLocalizedStringAsync({"UiTest", "title"});
    auto missing = service().getLocalizedStringAsync({"UiTest", "nothing"});
    auto noTable = service().getLocalizedStringAsync({"Nope", "title"});
    auto english = service().getLocalizedStringAsync({"UiTest", "onlyEnglish"});
    auto empty = service().getLocalizedStringAsync({"", "title"});
    EXPECT_FALSE(found.isDone());
    // Failures are logged when a look-up completes, not when it is asked for.
    EXPECT_EQ(h.log().errorCount(), 0);
    h.step();
    ASSERT_TRUE(found.isDone());
    EXPECT_EQ(found.result(), "Configurações");
    EXPECT_EQ(missing.result(), "nothing") << "a missing entry gives its name";
    EXPECT_EQ(noTable.result(), "title");
    EXPECT_EQ(english.result(), "onlyEnglish") << "no Portuguese text is a missing entry";
    EXPECT_TRUE(empty.isDone());
    EXPECT_EQ(empty.result(), "");
    // The three are the missing entry, the missing table and the English-only entry. The empty
    // table name gives an empty string and logs nothing.
    EXPECT_EQ(h.log().errorCount(), 3) << "one line for each failed look-up";
    EXPECT_TRUE(h.log().contains("table \"UiTest\" has no entry \"nothing\" in \"pt\""));
    EXPECT_TRUE(h.log().contains("no string table \"Nope\""));
}

TEST(Localization, ALookUpAskedForBeforeTheTablesLoadCompletesAfterThem) {
    Harness h;
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    // The request is held while there are no tables, rather than failing as a missing table would;
    // the error count of 0 below shows it.
    auto early = service().getLocalizedStringAsync({"UiTest", "title"});
    h.step();
    EXPECT_FALSE(early.isDone()) << "the tables load at the end of the first frame";
    h.step();
    ASSERT_TRUE(early.isDone());
    EXPECT_EQ(early.result(), "Settings");
    EXPECT_EQ(h.log().errorCount(), 0);
}

TEST(Localization, LabelFollowsTheLocaleAndItsReference) {
    Harness h;
    ASSERT_EQ(h.loadSceneText(kLabelScene), "");
    auto* text = h.get<Text>("Canvas/Title");
    h.step();
    EXPECT_EQ(text->text, "before") << "the look-up completes on a later frame";
    h.step(2);
    EXPECT_EQ(text->text, "Settings");

    service().selectLocale(1);
    h.step(2);
    EXPECT_EQ(text->text, "Configurações");

    // A new reference starts a look-up by itself, with no change of locale.
    h.get<LocalizeStringEvent>("Canvas/Title")->setStringReference({"UiTest", "play"});
    h.step(2);
    EXPECT_EQ(text->text, "Jogar");

    // Switched off, it misses the change; enabled again, it catches up.
    h.find("Canvas/Title")->setActive(false);
    service().selectLocale(0);
    h.step(2);
    EXPECT_EQ(text->text, "Jogar");
    h.find("Canvas/Title")->setActive(true);
    h.step(2);
    // "Play" rather than "Settings" shows that the reference set at run time outlasted the time
    // switched off.
    EXPECT_EQ(text->text, "Play");
}

TEST(Localization, TheChosenLocaleIsSelectedInTheNextRun) {
    HarnessOptions o;
    o.locale = "";  // no --locale
    Harness h(o);
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    h.step();
    // The selection is stored as the locale's index, which the next run reads.
    ASSERT_TRUE(service().selectLocale(1));
    h.restart();
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    h.step();
    ASSERT_NE(service().selectedLocale(), nullptr);
    EXPECT_EQ(service().selectedLocale()->code, "pt");
    // Reads the file afresh. The fallback of -1 tells a missing key from a stored 0, which would
    // be English.
    EXPECT_EQ(Preferences(h.prefsFile()).getInt(LocalizationService::kPreferenceKey, -1), 1);
}

TEST(Localization, FirstRunFollowsTheSystemLanguageAndTheOptionOverrides) {
    // The first variable that is set and not empty decides. In the third case an empty first value
    // is passed over and "pt_PT" wins over "en_GB"; in the fourth "en_US" wins over both
    // Portuguese values. With nothing set, or with "C", the answer is "en".
    struct Case {
        const char *all, *messages, *lang, *expected;
    } cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", "pt"}, {nullptr, nullptr, "en_US.UTF-8", "en"},
        {"", "pt_PT", "en_GB", "pt"},            {"en_US", "pt_BR", "pt_BR", "en"},
        {nullptr, nullptr, nullptr, "en"},       {nullptr, nullptr, "C", "en"},
    };
    for (auto& c : cases)
        EXPECT_EQ(LocalizationService::systemLanguage(c.all, c.messages, c.lang), c.expected) << c.lang;

    // A first run with a Portuguese system and no --locale starts in Portuguese.
    {
        // All three are set, since an LC_ALL or LC_MESSAGES from the machine would win over LANG.
        // Declared before the harness, they are in place when it starts and restored after it is
        // gone.
        ScopedEnv lcAll("LC_ALL", nullptr), lcMessages("LC_MESSAGES", nullptr), lang("LANG", "pt_BR.UTF-8");
        HarnessOptions first;
        first.locale = "";
        Harness h(first);
        h.buildScene([](Scene& s) { s.createObject("Empty"); });
        h.step();
        EXPECT_EQ(service().selectedLocale()->code, "pt");
    }

    // The option wins over the stored choice for that run only.
    HarnessOptions o;
    o.locale = "en";
    Harness h(o);
    {
        // The harness comes first because it knows the file's path; Portuguese is then saved and
        // the restart begins a run with that choice on disk.
        Preferences prefs(h.prefsFile());
        prefs.setInt(LocalizationService::kPreferenceKey, 1);
        prefs.save();
    }
    h.restart();
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    h.step();
    EXPECT_EQ(service().selectedLocale()->code, "en");
    // Still 1: the option was not written over the stored choice.
    EXPECT_EQ(Preferences(h.prefsFile()).getInt(LocalizationService::kPreferenceKey, -1), 1);
}

TEST(Localization, BadTableIsReportedByFileAndTheOthersLoad) {
    sb::test::TempDir content;
    std::filesystem::create_directories(content.path() / "locales");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // harness starts.
    std::ofstream(content.file("locales/Broken.json")) << "{ not json";
    // One good entry beside an unknown locale code and a number where an object belongs: a bad
    // entry must not cost the table its good ones.
    std::ofstream(content.file("locales/Mixed.json"))
        << R"({ "entries": { "ok": { "en": "Fine", "pt": "Bem" }, "odd": { "fr": "Bien" }, "bad": 3 } })";
    HarnessOptions o;
    o.contentDir = content.path().string();
    Harness h(o);
    h.buildScene([](Scene& s) { s.createObject("Empty"); });
    h.step();
    auto ok = service().getLocalizedStringAsync({"Mixed", "ok"});
    h.step();
    EXPECT_EQ(ok.result(), "Fine");
    EXPECT_TRUE(h.log().contains("locales/Broken.json: not valid JSON"));
    EXPECT_TRUE(h.log().contains("locales/Mixed.json: entry \"odd\": \"fr\" is not a locale code"));
    EXPECT_TRUE(h.log().contains("locales/Mixed.json: entry \"bad\""));
}

TEST(Localization, AssetFieldFollowsTheLocale) {
    // Each language's voice, and entries that name no usable clip.
    sb::test::TempDir content;
    sb::test::writeBytes(content.path() / "audio/voice_en.wav", sb::test::toneWav({.seconds = 1}));
    sb::test::writeBytes(content.path() / "audio/voice_pt.wav", sb::test::toneWav({.seconds = 2}));
    std::filesystem::create_directories(content.path() / "locales");
    // "outside" climbs out of the content directory, while "missing" stays inside it but names a
    // file that is not there.
    std::ofstream(content.file("locales/Voices.json")) << R"({ "entries": {
        "voice": { "en": "audio/voice_en.wav", "pt": "audio/voice_pt.wav" },
        "outside": { "en": "../voice.wav", "pt": "../voice.wav" },
        "missing": { "en": "audio/none.wav", "pt": "audio/none.wav" } } })";
    HarnessOptions o;
    o.contentDir = content.path().string();
    Harness h(o);
    ASSERT_EQ(h.loadSceneText(R"({ "objects": [
      { "name": "Recorder", "components": [ { "type": "AudioSource", "playOnStart": false },
        { "type": "LocalizeAssetEvent", "assetReference": { "table": "Voices", "entry": "voice" },
          "target": { "object": "Recorder", "type": "AudioSource" }, "field": "clip" } ] } ] })"),
              "");
    auto* source = h.get<AudioSource>("Recorder");
    auto* event = h.get<LocalizeAssetEvent>("Recorder");
    // Gives "none" for an empty field, so a failed check prints a path instead of following a null
    // clip.
    auto clipPath = [&] { return source->clip ? source->clip->path : std::string("none"); };
    h.step(3);
    EXPECT_EQ(clipPath(), "audio/voice_en.wav");
    service().selectLocale(1);
    h.step(2);
    EXPECT_EQ(clipPath(), "audio/voice_pt.wav");
    EXPECT_EQ(h.log().errorCount(), 0);

    // The first two rows fail on the asset, the last two on the field: "volume" exists but is a
    // number, and "nothing" does not exist.
    struct Case {
        const char* entry;
        const char* field;
        const char* error;
    } cases[] = {
        {"outside", "clip", "'Recorder', component 'LocalizeAssetEvent', field 'clip'"},
        {"missing", "clip", "audio/none.wav"},
        {"voice", "volume", "AudioSource has no asset field \"volume\""},
        {"voice", "nothing", "AudioSource has no asset field \"nothing\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.entry + std::string(" ") + c.field);
        // Cleared for each row, so the count of one error below belongs to this row alone.
        h.log().clear();
        service().selectLocale(0);  // the voice in English, before the bad look-up
        // The row before may have left another field name here, so it is put back before the
        // reference is set and the look-up starts.
        event->field = "clip";
        event->setAssetReference({"Voices", "voice"});
        h.step(2);
        ASSERT_EQ(clipPath(), "audio/voice_en.wav");
        event->field = c.field;
        event->setAssetReference({"Voices", c.entry});
        h.step(2);
        EXPECT_EQ(h.log().errorCount(), 1);
        EXPECT_TRUE(h.log().contains(c.error));
        EXPECT_EQ(clipPath(), "audio/voice_en.wav") << "a bad entry leaves the field as it was";
        // The refused "volume" row must not have written to the number either.
        EXPECT_FLOAT_EQ(source->volume, 1);
    }
}
