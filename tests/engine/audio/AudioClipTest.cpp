/*
 * Checks how sound files become clips: WAV bytes built in memory and an OGG made by the sox
 * program go through AudioClip::decode, which gives back a clip or else nothing and an error text.
 * Later tests go a level up: a scene that names a broken clip must pass the decoder's message on,
 * and the sounds in the content folder must load through Assets. The WAV clips come from the tone
 * helpers, so frame counts and sample values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/Assets.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/Harness.h"

extern char** environ;

using namespace sb;
using namespace sb::test;

namespace {

// Looks the program up on the PATH, waits for it and returns its exit code; -1 stands for a failed
// spawn as well as for a child ended by a signal. args must hold at least the program's name, and
// argv points into its strings, so they have to live until the spawn.
int runProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(AudioClip, DecodesPcmWavOfEachKind) {
    struct Case {
        int bits, channels;
    };
    for (Case c : {Case{16, 1}, Case{16, 2}, Case{8, 1}, Case{8, 2}}) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit, " + std::to_string(c.channels) + " channels");
        ToneClip t{.seconds = 0.25, .frequency = 8000, .channels = c.channels, .bits = c.bits, .amplitude = 0.5,
                   .hz = 1000, .rightAmplitude = 0.25};
        std::string error;
        auto clip = AudioClip::decode(toneWav(t), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->frequency(), 8000);
        EXPECT_EQ(clip->channels(), c.channels);
        // A frame holds one sample per channel: 0.25 s at 8000 Hz is 2000 frames in mono and
        // stereo alike.
        EXPECT_EQ(clip->frames(), 2000u);
        EXPECT_FLOAT_EQ(clip->length(), 0.25f);
        // Frame 2 of a 1 kHz tone at 8 kHz is the sine's crest: half scale, a quarter on the right.
        const auto& s = clip->samples();
        // One 8-bit step is 256 units of the 16-bit scale, so 300 allows a little over one step.
        double tolerance = c.bits == 8 ? 300 : 2;
        // Samples are interleaved: frame 2 starts at index 2 in mono and at 4 in stereo, where the
        // right channel follows at 5.
        EXPECT_NEAR(s[size_t(2 * c.channels)], 0.5 * 32767, tolerance);
        if (c.channels == 2) {
            EXPECT_NEAR(s[size_t(2 * c.channels + 1)], 0.25 * 32767, tolerance);
        }
    }
}

TEST(AudioClip, RefusesBadWavData) {
    const std::vector<uint8_t> good = toneWav({.seconds = 0.1});
    // Overwrites bytes in a copy of the good file and keeps its length. WAV fields are
    // little-endian, so {3, 0} at 20 reads as format tag 3, which is IEEE float.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    // Offsets in a plain 44-byte header: 20 format tag, 22 channels, 24 rate, 32 block size,
    // 34 bits, 36 "data".
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The cuts follow the header: 12 bytes hold only the RIFF/WAVE start, 30 ends inside the
    // 16-byte format body that begins at 20, 36 stops right behind it, and 44 keeps the data
    // chunk's header without a sample.
    std::vector<Case> cases = {
        {"empty", {}, "not a WAV or OGG"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a WAV or OGG"},
        {"header only", {good.begin(), good.begin() + 12}, "no format chunk"},
        {"cut in the format", {good.begin(), good.begin() + 30}, "format chunk is truncated"},
        {"no data chunk", {good.begin(), good.begin() + 36}, "no data chunk"},
        {"no samples", {good.begin(), good.begin() + 44}, "no samples"},
        {"float samples", patched(20, {3, 0}), "not PCM"},
        {"three channels", patched(22, {3, 0}), "3 channels"},
        {"no channels", patched(22, {0, 0}), "0 channels"},
        {"rate zero", patched(24, {0, 0, 0, 0}), "sample rate 0"},
        {"24-bit", patched(34, {24, 0}), "24-bit"},
        {"block size", patched(32, {7, 0}), "block size 7"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(AudioClip::decode(c.bytes, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(AudioClip, TakesTheDataThatAStreamedWavHolds) {
    // A writer that streams leaves the data size open; odd-sized chunks before it are padded.
    auto bytes = toneWav({.seconds = 0.1, .frequency = 8000});
    // These four bytes are the data chunk's size. They are patched before the insert below, which
    // moves them on by 12.
    bytes[40] = bytes[41] = bytes[42] = bytes[43] = 0xFF;
    // The size says 3, but the chunk takes 4 bytes with its pad; a reader that skipped 3 would
    // look for "data" one byte early.
    std::vector<uint8_t> extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, extra.begin(), extra.end());
    std::string error;
    auto clip = AudioClip::decode(bytes, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 800u);
}

TEST(AudioClip, DecodesOggVorbis) {
    TempDir dir;
    std::string file = dir.file("tone.ogg");
    // With -n sox reads no input file; its synth effect makes the tone.
    ASSERT_EQ(runProgram({"sox", "-R", "-r", "22050", "-c", "2", "-n", file, "synth", "0.5", "sine", "440", "vol", "0.5"}), 0)
        << "sox (installed by scripts/install-deps) makes the OGG fixture";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip = AudioClip::decode(bytes, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.5, 0.01);

    bytes.resize(bytes.size() / 3);
    // The first Ogg page is 58 bytes long, as it holds just the 30-byte Vorbis identification
    // packet, so byte 60 falls in the "OggS" mark of the second page.
    bytes[60] ^= 0xFF;
    EXPECT_FALSE(AudioClip::decode(bytes, error));
}

TEST(AudioClip, ABadClipRefusesTheSceneNamingWhere) {
    TempDir content;
    writeBytes(content.path() / "audio/broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    writeToneWav(content.path() / "audio/good.wav", {});
    HarnessOptions options;
    options.contentDir = content.path().string();
    Harness h(options);
    auto error = h.loadSceneText(R"({ "objects": [ { "name": "Radio", "components": [
        { "type": "AudioSource", "clip": "audio/broken.wav" } ] } ] })",
                                 "Room");
    // Scene file, object, component, field, path and the decoder's own message all have to be in
    // the one error.
    for (const char* part : {"Room.json", "Radio", "AudioSource", "clip", "audio/broken.wav", "no format chunk"})
        EXPECT_NE(error.find(part), std::string::npos) << part << " in: " << error;

    error = h.loadSceneText(R"({ "objects": [ { "name": "Radio", "components": [
        { "type": "AudioSource", "clip": "audio/missing.wav" } ] } ] })");
    EXPECT_NE(error.find("audio/missing.wav"), std::string::npos) << error;

    error = h.loadSceneText(R"({ "objects": [ { "name": "Radio", "components": [
        { "type": "AudioSource", "clip": "audio/good.wav" } ] } ] })");
    ASSERT_EQ(error, "");
    auto* source = h.get<AudioSource>("Radio");
    ASSERT_TRUE(source && source->clip);
    EXPECT_EQ(source->clip->path, "audio/good.wav");
    EXPECT_FLOAT_EQ(source->clip->length(), 0.5f);
}

TEST(AudioClip, EveryShippedSoundAndTheMixerLoad) {
    Harness h;
    int clips = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(STILLBREATH_CONTENT_DIR) + "/audio")) {
        std::string ext = entry.path().extension().string();
        if (ext != ".wav" && ext != ".ogg") continue;
        std::string path = "audio/" + entry.path().filename().string();
        std::string error;
        auto clip = Assets::load<AudioClip>(path, error);
        EXPECT_TRUE(clip) << error;
        if (clip) {
            EXPECT_GT(clip->length(), 0.0f) << path;
        }
        ++clips;
    }
    // Without the count, a folder with no sound in it would pass unchecked.
    EXPECT_GT(clips, 0);
    std::string error;
    auto mixer = Assets::load<AudioMixer>("audio/Main.mixer.json", error);
    ASSERT_TRUE(mixer) << error;
    // Starts at a value other than the expected 0, so the check proves that getFloat wrote to it.
    float dB = 1;
    EXPECT_TRUE(mixer->getFloat("MasterVolume", dB));
    EXPECT_EQ(dB, 0);
}
