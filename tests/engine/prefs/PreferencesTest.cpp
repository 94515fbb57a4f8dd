/*
 * Checks a preferences store that keeps ints and floats by key in a JSON file. Most tests write
 * with one Preferences object, then open a second one on the same path, so what they compare has
 * really gone through the file. Around that round trip they cover refused values, damaged files
 * set aside, two processes saving at once, and saves that are cut short or cannot be written. Each
 * test has its own temporary directory, and a LogCapture created before the store counts the
 * errors it reports.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "engine/prefs/Preferences.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
// Returns an empty string both for an empty file and for one that cannot be opened, so an empty
// result does not show that the file exists.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller goes on. Any earlier content is replaced.
void writeAll(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
}  // namespace

TEST(Preferences, SurviveASaveAndTheNextRun) {
    test::TempDir dir;
    // The directory sub has not been created, so the first save has to make it.
    std::string file = dir.file("sub/prefs.json");
    {
        Preferences p(file);
        EXPECT_EQ(p.getInt("HasChosenInitialLanguage", 0), 0);
        EXPECT_FLOAT_EQ(p.getFloat("Volume", 1), 1);
        p.setInt("HasChosenInitialLanguage", 1);
        p.setFloat("Volume", 0.3f);
        p.setFloat("Brightness", -0.25f);
        ASSERT_TRUE(p.save());
    }
    Preferences again(file);
    EXPECT_EQ(again.getInt("HasChosenInitialLanguage"), 1);
    // 0.3 has no exact binary form, so this passes only if the file holds enough digits to give
    // back the same float.
    EXPECT_EQ(again.getFloat("Volume"), 0.3f);  // exact, not approximately
    EXPECT_EQ(again.getFloat("Brightness"), -0.25f);
    EXPECT_TRUE(again.hasKey("Volume"));
    EXPECT_FALSE(again.hasKey("Missing"));
    // A key holds one kind: an int read as a float gives the default.
    EXPECT_EQ(again.getFloat("HasChosenInitialLanguage", 7), 7);
}

// JSON has no way to write NaN or infinity, and one such value could make the whole file
// unreadable. The refusal therefore has to come at setFloat, leaving the earlier 0.5 in place.
TEST(Preferences, AFloatTheFileCannotHoldIsRefusedAndNothingIsLost) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        test::TempDir dir;
        std::string file = dir.file("prefs.json");
        LogCapture log;
        Preferences p(file);
        p.setInt("HasChosenInitialLanguage", 1);
        p.setFloat("Volume", 0.5f);
        p.setFloat("Volume", bad);
        EXPECT_EQ(log.errorCount(), 1) << bad;
        EXPECT_EQ(p.getFloat("Volume"), 0.5f) << bad;
        ASSERT_TRUE(p.save());
        Preferences again(file);
        EXPECT_EQ(log.errorCount(), 1) << bad;  // the file reads back
        EXPECT_EQ(again.getInt("HasChosenInitialLanguage"), 1) << bad;
        EXPECT_EQ(again.getFloat("Volume"), 0.5f) << bad;
    }
}

TEST(Preferences, AnyKeyIsSavedAndReadBackAsItIs) {
    // Keys come from level designers (a safe's id): blanks, quotes, escapes, other scripts, bytes
    // that are not UTF-8, a leading NUL.
    const std::string keys[] = {"", "a \"quoted\" key", "line\nbreak\\", "ключ 金庫", std::string("\xff\xfe x", 4),
                                std::string("\0ff", 3), std::string("\0", 1)};
    test::TempDir dir;
    std::string file = dir.file("prefs.json");
    {
        Preferences p(file);
        int i = 0;
        // Every key gets a different number, 1 to 7, so two keys that became one in the file would
        // show up as a wrong value. The explicit lengths in the table keep the NUL bytes, which
        // would otherwise end the string.
        for (auto& key : keys) p.setInt(key, ++i);
        p.setFloat("Volume", 0.5f);
        ASSERT_TRUE(p.save());
    }
    // Reading back the values alone would not reveal a dropped entry of another kind, so the text
    // is also parsed directly and must be accepted in full.
    EXPECT_TRUE(Preferences::parse(readAll(file)).whole()) << readAll(file);
    Preferences again(file);
    int i = 0;
    for (auto& key : keys) EXPECT_EQ(again.getInt(key), ++i) << key;
    EXPECT_EQ(again.getFloat("Volume"), 0.5f);
}

TEST(Preferences, AreSavedAtACleanExitOnlyWhenChanged) {
    test::TempDir dir;
    std::string file = dir.file("prefs.json");
    {
        test::HarnessOptions o;
        o.prefsFile = file;
        test::Harness h(o);
        h.buildScene([](Scene& s) { s.createObject("A"); });
        Prefs::setFloat("Brightness", 0.5f);  // no explicit save
    }
    // The harness has gone out of scope by now, and its shutdown is the only thing that could have
    // written the value.
    EXPECT_EQ(Preferences(file).getFloat("Brightness"), 0.5f);
}

// Each damaged text must cause one error line, an exact copy set aside, and a store that holds
// just the entries that could be read. The store must then still be usable for setting and saving.
TEST(Preferences, AFileThatDoesNotReadWholeIsKeptAsideWithWhatReadsWell) {
    // Three hundred nested arrays inside two objects exceed the limit of 256 levels, though the
    // brackets all match.
    const std::string deep = R"({"int": {"a": )" + std::string(300, '[') + std::string(300, ']') + "}}";
    struct Case {
        std::string text;
        std::string message;                          // in the one error line
        std::map<std::string, int> keptInts;
        std::map<std::string, float> keptFloats;
    };
    // Entries are judged one by one, so a bad neighbour does not cost a good one. 3000000000 is
    // dropped as it exceeds the int limit of 2147483647, and 1e60 as it exceeds the largest float,
    // about 3.4e38.
    const Case cases[] = {
        {"{ not json", "not valid JSON", {}, {}},
        {"", "not valid JSON", {}, {}},
        {"[1, 2]", "not a JSON object", {}, {}},
        {deep, "nested deeper than 256 levels", {}, {}},
        {R"({"int": {"a": "one", "b": 2}, "float": {"c": 0.5}})", R"(dropped "a" (not an integer))", {{"b", 2}}, {{"c", 0.5f}}},
        {R"({"int": {"big": 3000000000, "b": -2}})", R"(dropped "big" (not an integer))", {{"b", -2}}, {}},
        {R"({"float": {"a": [1], "c": 1e60, "d": 0.25}})", R"(dropped "a" (not a number), "c" (not a number))", {}, {{"d", 0.25f}}},
        {R"({"colours": {"x": 1}, "int": {"b": 3}})", R"(dropped "colours" (unknown section))", {{"b", 3}}, {}},
        {R"({"int": 5, "float": {"d": 1}})", R"(dropped "int" (not an object))", {}, {{"d", 1.0f}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        test::TempDir dir;
        std::string file = dir.file("prefs.json");
        writeAll(file, c.text);
        LogCapture log;
        Preferences p(file);
        // One line is expected even where two entries are dropped; the message lists them
        // together.
        EXPECT_EQ(log.errorCount(), 1);
        EXPECT_TRUE(log.contains(c.message)) << (log.lines().empty() ? "" : log.lines()[0].text);
        EXPECT_TRUE(log.contains("kept as " + file + ".unreadable"));
        EXPECT_EQ(readAll(file + ".unreadable"), c.text);
        // What read well is in the store and, without a save, in the file for the next run.
        Preferences next(file);
        for (auto* store : {&p, &next}) {
            for (auto& [key, value] : c.keptInts) EXPECT_EQ(store->getInt(key, -99), value) << key;
            for (auto& [key, value] : c.keptFloats) EXPECT_EQ(store->getFloat(key, -99), value) << key;
            // In no case does "a" hold a usable value, so it must act as a missing key: the
            // default comes back and hasKey is false.
            EXPECT_EQ(store->getInt("a", 5), 5);
            EXPECT_FALSE(store->hasKey("a"));
        }
        // If nothing could be kept, the bad file has been moved away and no new one takes its
        // place until the save below.
        EXPECT_EQ(std::filesystem::exists(file), !c.keptInts.empty() || !c.keptFloats.empty());
        p.setInt("a", 2);
        ASSERT_TRUE(p.save());
        EXPECT_EQ(Preferences(file).getInt("a"), 2);
        // A second bad file does not overwrite the first one kept aside.
        writeAll(file, "garbage");
        Preferences third(file);
        EXPECT_EQ(readAll(file + ".unreadable"), c.text);
        EXPECT_EQ(readAll(file + ".unreadable-1"), "garbage");
    }
}

// Two processes save to one file at the same time, and neither may lose what the other wrote. This
// works only if a save merges the copy's own changes into the file's current content instead of
// writing out all it holds in memory.
TEST(Preferences, TwoRunningCopiesKeepEachOthersKeys) {
    test::TempDir dir;
    std::string file = dir.file("prefs.json");
    {
        Preferences first(file);
        first.setFloat("Volume", 0.5f);
        ASSERT_TRUE(first.save());
    }
    constexpr int kSaves = 60;
    // Each copy sets its own keys and saves after each one; both start from the same file.
    auto play = [&](const std::string& who) {
        Preferences p(file);
        for (int i = 0; i < kSaves; ++i) {
            p.setInt(who + std::to_string(i), i);
            if (!p.save()) return false;
        }
        return true;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running destructors or exit handlers, so it neither cleans up
    // what it shares with the parent nor carries on with the remaining tests.
    if (child == 0) _exit(play("child.") ? 0 : 1);
    bool parentSaved = play("parent.");
    int status = 0;
    // The child is waited for before the parent's own result is checked, so a failed save here
    // does not leave it running or unreaped.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(parentSaved);
    Preferences after(file);
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_EQ(after.getInt("child." + std::to_string(i), -1), i);
        EXPECT_EQ(after.getInt("parent." + std::to_string(i), -1), i);
    }
    EXPECT_EQ(after.getFloat("Volume"), 0.5f);
    // A key that one copy deletes is gone after its save, whatever the other holds in memory.
    Preferences one(file), other(file);
    one.deleteKey("Volume");
    ASSERT_TRUE(one.save());
    other.setInt("child.0", 7);
    ASSERT_TRUE(other.save());
    Preferences last(file);
    EXPECT_FALSE(last.hasKey("Volume"));
    EXPECT_EQ(last.getInt("child.0"), 7);
    EXPECT_EQ(last.getInt("parent.3"), 3);
}

TEST(Preferences, AnInterruptedSaveLeavesTheOldFileWhole) {
    test::TempDir dir;
    std::string file = dir.file("prefs.json");
    {
        Preferences p(file);
        p.setInt("Oywis_Efhdtzhmf", 1);
        ASSERT_TRUE(p.save());
    }
    std::string before = readAll(file);
    // A save cut short leaves a partial temporary file behind; it is never read, and the next
    // save clears it away.
    std::string leftover = file + ".tmp-4242-1";
    writeAll(leftover, "{\"int\": {\"Oywis_Efh");
    EXPECT_EQ(Preferences(file).getInt("Oywis_Efhdtzhmf"), 1);
    EXPECT_EQ(readAll(file), before);
    {
        Preferences p(file);
        p.setInt("Brightness", 1);
        ASSERT_TRUE(p.save());
        EXPECT_FALSE(std::filesystem::exists(leftover));
        EXPECT_EQ(Preferences(file).getInt("Oywis_Efhdtzhmf"), 1);
        // The expected content is taken again because this save changed the file; the failing save
        // below is compared with this newer state.
        before = readAll(file);
    }
    // A save that cannot write reports failure and keeps the old file.
    if (geteuid() != 0) {
        // Without write permission on the directory no file can be created or renamed in it, while
        // the existing file can still be read.
        chmod(dir.path().c_str(), 0500);
        Preferences p(file);
        p.setInt("Oywis_Efhdtzhmf", 0);
        LogCapture log;
        EXPECT_FALSE(p.save());
        EXPECT_EQ(log.errorCount(), 1);
        // Write permission is given back so that the directory can be emptied again.
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(readAll(file), before);
    }
}

// A path may lead to something other than a regular file, such as a pipe or a device, and renaming
// a new file over it would destroy it. Both loading and saving therefore have to leave it alone.
TEST(Preferences, AFileThatIsNotRegularIsNeverReplaced) {
    test::TempDir dir;
    std::string fifo = dir.file("prefs.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    // An ordinary blocking open of a FIFO waits until a writer appears, and there is none here, so
    // the load has to report an error without getting stuck.
    Preferences p(fifo);
    EXPECT_EQ(log.errorCount(), 1);
    p.setInt("a", 1);
    EXPECT_FALSE(p.save());
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(fifo + ".unreadable"));
}
