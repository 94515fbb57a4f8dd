#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

#include "engine/prefs/Preferences.h"
#include "tests/support/Harness.h"

using namespace sb;

namespace {
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
void writeAll(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
}  // namespace

TEST(Preferences, SurviveASaveAndTheNextRun) {
    test::TempDir dir;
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
    EXPECT_EQ(again.getFloat("Volume"), 0.3f);  // exact, not approximately
    EXPECT_EQ(again.getFloat("Brightness"), -0.25f);
    EXPECT_TRUE(again.hasKey("Volume"));
    EXPECT_FALSE(again.hasKey("Missing"));
    // A key holds one kind: an int read as a float gives the default.
    EXPECT_EQ(again.getFloat("HasChosenInitialLanguage", 7), 7);
}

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
    EXPECT_EQ(Preferences(file).getFloat("Brightness"), 0.5f);
}

TEST(Preferences, AnUnreadableFileIsKeptAsideAndDefaultsUsed) {
    for (const char* text : {"{ not json", "[1, 2]", R"({"int": {"a": "one"}})", R"({"float": {"a": [1]}})", R"({"float": {"a": 1e60}})",
                             R"({"colours": {}})", ""}) {
        test::TempDir dir;
        std::string file = dir.file("prefs.json");
        writeAll(file, text);
        LogCapture log;
        Preferences p(file);
        EXPECT_EQ(p.getInt("a", 5), 5) << text;
        EXPECT_EQ(log.errorCount(), 1) << text;
        EXPECT_TRUE(log.contains("kept as")) << text;
        EXPECT_EQ(readAll(file + ".unreadable"), text);
        p.setInt("a", 2);
        ASSERT_TRUE(p.save());
        EXPECT_EQ(Preferences(file).getInt("a"), 2);
        // A second bad file does not overwrite the first one kept aside.
        writeAll(file, "garbage");
        Preferences third(file);
        EXPECT_EQ(readAll(file + ".unreadable"), text);
        EXPECT_EQ(readAll(file + ".unreadable-1"), "garbage");
    }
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
    // A save cut short leaves a partial temporary file behind; it is never read.
    writeAll(file + ".tmp", "{\"int\": {\"Oywis_Efh");
    EXPECT_EQ(Preferences(file).getInt("Oywis_Efhdtzhmf"), 1);
    EXPECT_EQ(readAll(file), before);
    // A save that cannot write reports failure and keeps the old file.
    if (geteuid() != 0) {
        chmod(dir.path().c_str(), 0500);
        Preferences p(file);
        p.setInt("Oywis_Efhdtzhmf", 0);
        LogCapture log;
        EXPECT_FALSE(p.save());
        EXPECT_EQ(log.errorCount(), 1);
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(readAll(file), before);
    }
}

TEST(Preferences, AFileThatIsNotRegularIsNeverReplaced) {
    test::TempDir dir;
    std::string fifo = dir.file("prefs.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    Preferences p(fifo);
    EXPECT_EQ(log.errorCount(), 1);
    p.setInt("a", 1);
    EXPECT_FALSE(p.save());
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(std::filesystem::exists(fifo + ".unreadable"));
}
