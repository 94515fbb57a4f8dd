// What the device really mixes: OpenAL Soft's wave writer records the scene's sound to a WAV file
// and each source's tone is measured in each ear. OpenAL picks its driver once per process, so
// the recording runs in a child process of this same test.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/Harness.h"

extern char** environ;

using namespace sb;
using namespace sb::test;

namespace {

// Set for the child alone: being there makes the test record instead of measure, and its value is
// the content folder to play from.
constexpr const char* kChildVariable = "STILLBREATH_MIX_RECORDING";
// Goes into the OpenAL Soft configuration and into the tone measurement, which would look for the
// wrong frequencies if the two differed.
constexpr int kMixRate = 44100;

// Each source plays its own tone, so every one can be measured in the same recording. The
// listener faces +X: its right is -Z, its left +Z.
struct Tone {
    const char* name;
    double hz;
    int channels;
    const char* fields;
};
// The measured 0.2 s and the looped 0.5 s both hold whole cycles of each tone (500 Hz: 100 and
// 250), so tones do not leak into each other and loops join without a click. A new tone needs its
// own multiple of 10 Hz, and a place in sceneText unless it belongs at the origin.
const Tone kTones[] = {
    {"Right", 500, 1, R"("spatialBlend": 1)"},
    {"Left", 700, 1, R"("spatialBlend": 1)"},
    {"Near", 900, 1, R"("spatialBlend": 1, "minDistance": 2, "maxDistance": 10)"},
    {"Halfway", 1100, 1, R"("spatialBlend": 1, "minDistance": 2, "maxDistance": 10)"},
    {"Beyond", 1300, 1, R"("spatialBlend": 1, "minDistance": 2, "maxDistance": 10)"},
    {"Flat", 1500, 1, R"("volume": 1)"},
    {"FlatHalf", 1700, 1, R"("volume": 0.5)"},
    {"StereoRight", 1900, 2, R"("spatialBlend": 1)"},
};

std::string sceneText() {
    auto at = [](const std::string& name) -> std::string {
        if (name == "Right" || name == "StereoRight") return "[0, 0, -4]";
        if (name == "Left") return "[0, 0, 4]";
        if (name == "Near") return "[2, 0, 0]";
        if (name == "Halfway") return "[6, 0, 0]";
        if (name == "Beyond") return "[12, 0, 0]";
        return "[0, 0, 0]";
    };
    // The listener comes first and has no comma before it; each source then brings its own.
    std::string objects = R"({ "name": "Ears", "rotation": [0, 90, 0], "components": [ { "type": "AudioListener" } ] })";
    for (const Tone& t : kTones)
        objects += std::string(R"(, { "name": ")") + t.name + R"(", "position": )" + at(t.name) +
                   R"(, "components": [ { "type": "AudioSource", "loop": true, "clip": "audio/)" + t.name +
                   R"(.wav", )" + t.fields + " } ] }";
    return R"({ "objects": [ )" + objects + " ] }";
}

// The amplitude of one frequency in a stretch of one channel (Goertzel).
double toneLevel(const std::vector<int16_t>& stereo, int channel, size_t from, size_t frames, double hz) {
    double w = 2 * 3.14159265358979323846 * hz / kMixRate;
    double coeff = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = 0; i < frames; ++i) {
        // The stereo samples are interleaved, hence the factor 2. The caller must make sure that
        // from + frames lies within the recording.
        double s = stereo[2 * (from + i) + size_t(channel)] / 32768.0 + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A gives a magnitude of A * frames / 2, so this returns A: 352.8 over
    // 8820 frames is 0.08. The max keeps a rounding error just below zero out of the root.
    return 2 * std::sqrt(std::max(0.0, power)) / double(frames);
}

// Runs this test binary again with the filtered test and a changed environment. Returns its exit
// code, which gtest makes nonzero when a test fails, or -1 if it could not start or was ended by a
// signal.
int runSelf(const std::vector<std::pair<std::string, std::string>>& overrides, const std::string& filter) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // The parent's audio setting is dropped so that "off" cannot silence the recording. Old
        // values of the overrides go too, or the child would find the same name twice.
        bool replaced = entry.rfind("STILLBREATH_AUDIO=", 0) == 0;
        for (auto& [k, v] : overrides) replaced = replaced || entry.rfind(k + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (auto& [k, v] : overrides) env.push_back(k + "=" + v);
    // The pointers are taken once env is complete, as a growing vector may move its strings.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // On Linux this path leads to the binary of the process that opens it; the spawned child still
    // has the parent's, so it starts the same program.
    std::string self = "/proc/self/exe", arg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void recordInThisProcess(const std::string& dir) {
    HarnessOptions options;
    options.frameTime = 0.05f;
    options.contentDir = dir;
    Harness h(options);
    AudioDevice* device = h.engine().system<AudioDevice>();
    ASSERT_TRUE(device && device->isOpen());
    ASSERT_EQ(h.loadSceneText(sceneText()), "");
    // The writer mixes in real time: keep the scene up for a second of it.
    for (int i = 0; i < 20; ++i) {
        // Engine time and real time go at the same pace, 0.05 s a frame, so 20 frames last about a
        // second in both.
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TEST(AudioMix, EachSourceIsHeardWhereAndAsLoudAsItsSettingsSay) {
    // The child must leave here, or it would start a child of its own, and so on.
    if (const char* dir = std::getenv(kChildVariable)) {
        recordInThisProcess(dir);
        return;
    }
    TempDir dir;
    // At an amplitude of 0.08, eight tones add up to 0.64 of full scale before panning, which
    // leaves headroom with the limiter off.
    for (const Tone& t : kTones)
        writeToneWav(dir.path() / "audio" / (std::string(t.name) + ".wav"),
                     {.seconds = 0.5, .frequency = 22050, .channels = t.channels, .amplitude = 0.08, .hz = t.hz});
    std::string mix = dir.file("mix.wav");
    // The stream is a temporary, so the file is closed at the end of this statement, before the
    // child reads it.
    std::ofstream(dir.file("alsoft.conf")) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = "
                                           << kMixRate
                                           << "\nstereo-mode = speakers\nhrtf = false\noutput-limiter = false\n"
                                              "dither = false\n[wave]\nfile = "
                                           << mix << "\n";
    // Taking the name from gtest keeps the child's filter right when the test is renamed.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    int status = runSelf({{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", dir.file("alsoft.conf")},
                          {kChildVariable, dir.path().string()}},
                         std::string(info->test_suite_name()) + "." + info->name());
    ASSERT_EQ(status, 0) << "the recording run failed";

    std::ifstream in(mix, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto recording = AudioClip::decodeWav(bytes, error);
    ASSERT_TRUE(recording) << error;
    ASSERT_EQ(recording->channels(), 2);
    ASSERT_EQ(recording->frequency(), kMixRate);
    // A steady stretch: after the sources started, before the engine went down.
    size_t from = size_t(0.4 * kMixRate), frames = size_t(0.2 * kMixRate);
    // The stretch ends at 0.6 s, frame 26460; toneLevel does not check the length itself.
    ASSERT_GE(recording->frames(), from + frames);

    struct Level {
        double left, right;
    };
    auto level = [&](const char* name) {
        for (const Tone& t : kTones)
            if (std::strcmp(t.name, name) == 0)
                return Level{toneLevel(recording->samples(), 0, from, frames, t.hz),
                             toneLevel(recording->samples(), 1, from, frames, t.hz)};
        ADD_FAILURE() << name;
        return Level{0, 0};
    };
    // Adding both ears leaves the distance checks less dependent on where a source is panned.
    auto both = [](Level l) { return l.left + l.right; };

    Level right = level("Right"), left = level("Left");
    EXPECT_GT(right.right, 4 * right.left) << "a source on the listener's right is heard on the right";
    EXPECT_GT(left.left, 4 * left.right) << "a source on the listener's left is heard on the left";
    Level stereo = level("StereoRight");
    EXPECT_GT(stereo.right, 4 * stereo.left) << "a stereo clip in 3D is positioned too";

    Level nearby = level("Near"), halfway = level("Halfway"), beyond = level("Beyond");
    EXPECT_GT(both(nearby), 0.02);
    EXPECT_NEAR(nearby.left, nearby.right, 0.1 * nearby.left) << "straight ahead";
    // Full up to 2, silent from 10: at distance 6 the gain is (10 - 6) / (10 - 2) = 0.5.
    EXPECT_NEAR(both(halfway) / both(nearby), 0.5, 0.05) << "linear fall-off from the minimum distance";
    EXPECT_LT(both(beyond), 0.01 * both(nearby)) << "silent past the maximum distance";

    Level flat = level("Flat"), flatHalf = level("FlatHalf");
    EXPECT_GT(both(flat), 0.02);
    EXPECT_NEAR(flat.left, flat.right, 0.05 * flat.left) << "2D sounds sit in the middle";
    EXPECT_NEAR(both(flatHalf) / both(flat), 0.5, 0.05);
}

}  // namespace
