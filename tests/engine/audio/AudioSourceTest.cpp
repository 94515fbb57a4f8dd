// Sources, the listener and the mixer, run as one table twice: on OpenAL Soft's null driver and
// in silent mode (no device). Both must show the same states.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/Assets.h"
#include "tests/engine/audio/AudioTestClips.h"
#include "tests/support/Harness.h"

using namespace sb;
using namespace sb::test;

namespace {

enum class Mode { NullDriver, Silent };

// 20 frames a second, so a 0.5 s clip lasts exactly 10 frames.
constexpr float kFrame = 0.05f;

// Gives each test a harness and a content folder of its own. A test body runs once per mode, so
// what it expects must hold with and without a device.
class Audio : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        // The variable has to be set before the harness is built, as the device is checked for
        // being open right after that.
        if (GetParam() == Mode::Silent) setenv("STILLBREATH_AUDIO", "off", 1);
        else unsetenv("STILLBREATH_AUDIO");
        writeToneWav(content_.path() / "audio/half.wav", {.seconds = 0.5});
        writeToneWav(content_.path() / "audio/quarter.wav", {.seconds = 0.25, .hz = 880});
        writeToneWav(content_.path() / "audio/stereo8.wav", {.seconds = 0.5, .channels = 2, .bits = 8});
        // -6.0206 dB is a gain of 10^(-6.0206 / 20) = 0.5, a value the mixer test can tell from an
        // untouched master gain of 1.
        std::string mixer = R"({ "parameters": { "MasterVolume": -6.0206, "Music": -3 } })";
        writeBytes(content_.path() / "audio/Main.mixer.json", {mixer.begin(), mixer.end()});
        HarnessOptions options;
        options.frameTime = kFrame;
        options.contentDir = content_.path().string();
        h_ = std::make_unique<Harness>(options);
        ASSERT_TRUE(device());
        ASSERT_EQ(device()->isOpen(), GetParam() == Mode::NullDriver)
            << "the null driver must open (ALSOFT_DRIVERS=null), silent mode must not";
    }
    void TearDown() override {
        // The harness goes down first, while its content folder still exists. Clearing the
        // variable keeps silent mode from reaching later tests in this process.
        h_.reset();
        unsetenv("STILLBREATH_AUDIO");
    }

    Harness& h() { return *h_; }
    AudioDevice* device() { return h_->engine().system<AudioDevice>(); }
    // Returns a copy of the state at this moment, so tests ask again after every step or change.
    std::vector<AudioVoiceState> voices() { return h().scene().system<AudioSystem>().voices(); }
    Asset<AudioClip> clip(const std::string& path) { return Assets::load<AudioClip>(path); }

    // A scene with a "Speaker" carrying one source and a "Camera" with the listener.
    AudioSource* speaker(const std::string& fields = R"("playOnStart": false)") {
        // Each call loads a new scene, so a source returned earlier must not be used afterwards.
        // The extra fields come after "clip"; a test that passes a "clip" of its own counts on
        // that later one to win.
        auto error = h().loadSceneText(R"({ "objects": [
            { "name": "Camera", "position": [0, 1, 0], "components": [ { "type": "AudioListener" } ] },
            { "name": "Speaker", "position": [3, 0, 4], "components": [
                { "type": "AudioSource", "clip": "audio/half.wav", )" + fields + R"( } ] } ] })");
        EXPECT_EQ(error, "");
        return h().get<AudioSource>("Speaker");
    }
    // Frames until the source stops playing (at most 100).
    int framesUntilSilent(AudioSource* s) {
        // A source that is not playing gives 0. The limit keeps a source that never ends from
        // hanging the test and shows up as 100.
        int frames = 0;
        while (s->isPlaying() && frames < 100) {
            h().step();
            ++frames;
        }
        return frames;
    }

    TempDir content_;
    std::unique_ptr<Harness> h_;
};

// gtest finds this through the enum's namespace, so it has to stay beside Mode.
void PrintTo(Mode m, std::ostream* os) { *os << (m == Mode::Silent ? "silent mode" : "null driver"); }

// Test names may hold letters, digits and underscores only, so the spaced texts of PrintTo cannot
// serve here.
std::string modeName(const ::testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::Silent ? "Silent" : "NullDriver";
}

TEST_P(Audio, PlayAndStop) {
    AudioSource* s = speaker();
    ASSERT_TRUE(s);
    h().step();
    EXPECT_FALSE(s->isPlaying()) << "playOnStart is off";
    s->play();
    EXPECT_TRUE(s->isPlaying());
    h().step(3);
    EXPECT_TRUE(s->isPlaying());
    // play() was called between frames, and each of the three steps since then counts in full:
    // 0.15 s.
    EXPECT_NEAR(s->time(), 3 * kFrame, 1e-4);
    auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].clip, "audio/half.wav");
    EXPECT_EQ(v[0].source, s);
    EXPECT_FALSE(v[0].oneShot);
    // In silent mode the voice is there all the same, just without a device behind it.
    EXPECT_EQ(v[0].onDevice, device()->isOpen());

    s->play();  // from the start again
    EXPECT_EQ(s->time(), 0.0f);
    h().step();
    EXPECT_NEAR(s->time(), kFrame, 1e-4);

    s->stop();
    EXPECT_FALSE(s->isPlaying());
    // stop() rewinds at once, without waiting for a step.
    EXPECT_EQ(s->time(), 0.0f);
    h().step();
    EXPECT_TRUE(voices().empty());
}

TEST_P(Audio, PlayOnStartPlaysWhenTheComponentStarts) {
    struct Case {
        const char* fields;
        bool playing;
    };
    // The last case puts null over the helper's clip: playOnStart with nothing to play must stay
    // quiet.
    for (Case c : {Case{R"("playOnStart": true)", true}, Case{R"("playOnStart": false)", false},
                   Case{R"("playOnStart": true, "clip": null)", false}}) {
        SCOPED_TRACE(c.fields);
        AudioSource* s = speaker(c.fields);
        EXPECT_FALSE(s->isPlaying()) << "nothing plays before the first frame's starts";
        h().step();
        EXPECT_EQ(s->isPlaying(), c.playing);
    }
}

TEST_P(Audio, PlayingEndsAfterTheClipsLengthAtItsPitchInUnscaledTime) {
    struct Case {
        float pitch;
        float timeScale;
        int frames;  // 0.5 s clip, 0.05 s frames
    };
    // The count is 0.5 / (0.05 * pitch): at pitch 1.25 a frame covers 0.0625 s, which makes 8. The
    // time scale does not enter, so even 0 leaves 10 frames.
    for (Case c : {Case{1, 1, 10}, Case{2, 1, 5}, Case{0.5f, 1, 20}, Case{1, 0, 10}, Case{1.25f, 0.5f, 8}}) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + ", time scale " + std::to_string(c.timeScale));
        AudioSource* s = speaker();
        s->pitch = c.pitch;
        Time::setTimeScale(c.timeScale);
        s->play();
        EXPECT_EQ(framesUntilSilent(s), c.frames);
        h().step();
        EXPECT_TRUE(voices().empty());
        // The time scale is global and would carry over into the next case and the next test.
        Time::setTimeScale(1);
    }
}

TEST_P(Audio, LoopingGoesOnUntilTheLoopIsSwitchedOff) {
    AudioSource* s = speaker(R"("playOnStart": true, "loop": true, "clip": "audio/quarter.wav")");
    h().step(13);  // started in the first frame; 12 frames = 2.4 passes of the 0.25 s clip
    EXPECT_TRUE(s->isPlaying());
    // 12 frames are 0.6 s: two passes of 0.25 s and 0.1 s into the third.
    EXPECT_NEAR(s->time(), 0.1, 1e-4);
    EXPECT_TRUE(voices().at(0).loop);
    s->loop = false;  // the pass under way plays to its end
    // 0.15 s of the third pass is left, which is 3 frames.
    EXPECT_EQ(framesUntilSilent(s), 3);
    s->loop = true;
    s->play();
    // 30 frames are 1.5 s, six whole passes of the clip.
    h().step(30);
    EXPECT_TRUE(s->isPlaying());
}

TEST_P(Audio, AnotherClipStopsThePlayingOne) {
    AudioSource* s = speaker();
    s->play();
    h().step();
    // Assigning a clip stops the old one before any step and does not start the new one; that
    // takes a play().
    s->clip = clip("audio/quarter.wav");
    EXPECT_FALSE(s->isPlaying());
    h().step();
    EXPECT_TRUE(voices().empty());
    s->play();
    EXPECT_EQ(voices().at(0).clip, "audio/quarter.wav");
}

TEST_P(Audio, OneShotsOverlapAndLeaveTheClipAlone) {
    AudioSource* s = speaker(R"("playOnStart": true, "loop": true, "volume": 0.8)");
    h().step();
    auto quarter = clip("audio/quarter.wav");
    s->playOneShot(quarter, 0.5f);
    h().step(2);
    // Without a scale the one-shot plays at the source's full volume, the 0.8 expected for v[2]
    // below.
    s->playOneShot(quarter);
    EXPECT_EQ(s->clip->path, "audio/half.wav");
    EXPECT_TRUE(s->isPlaying());
    // The source's own clip comes first, then the one-shots in the order they were started; the
    // indices below rely on this.
    auto v = voices();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].clip, "audio/half.wav");
    EXPECT_FALSE(v[0].oneShot);
    EXPECT_FLOAT_EQ(v[0].gain, 0.8f);
    EXPECT_EQ(v[1].clip, "audio/quarter.wav");
    EXPECT_TRUE(v[1].oneShot);
    EXPECT_FLOAT_EQ(v[1].gain, 0.4f) << "the source's volume times the scale";
    EXPECT_NEAR(v[1].time, 2 * kFrame, 1e-4);
    EXPECT_FLOAT_EQ(v[2].gain, 0.8f);
    EXPECT_EQ(v[2].time, 0.0);

    // The first one-shot has had 2 + 3 = 5 frames, exactly its 0.25 s. The second has had 3 and
    // needs the two steps further down.
    h().step(3);  // the first one-shot has run its 0.25 s, the second has not
    v = voices();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[1].time, 3 * kFrame, 1e-4);
    h().step(2);
    ASSERT_EQ(voices().size(), 1u) << "only the looping clip is left";
    EXPECT_TRUE(s->isPlaying());
}

TEST_P(Audio, AOneShotAloneIsNotThePlayingClip) {
    AudioSource* s = speaker();
    s->clip = nullptr;
    h().step();
    s->playOneShot(clip("audio/quarter.wav"));
    EXPECT_FALSE(s->isPlaying()) << "isPlaying tells about the source's clip only";
    EXPECT_EQ(voices().size(), 1u);
    // A missing clip is logged and adds no voice.
    s->playOneShot(nullptr);
    EXPECT_EQ(voices().size(), 1u);
    EXPECT_TRUE(h().log().contains("playOneShot without a clip"));
}

TEST_P(Audio, StopSilencesOneShotsAndTheNextOneShotKeepsThePitch) {
    // Footsteps at a random pitch, then death: stop, and the death sound plays at the pitch the
    // last footstep left.
    AudioSource* s = speaker();
    auto step = clip("audio/quarter.wav");
    auto death = clip("audio/half.wav");
    h().step();
    s->pitch = 1.2f;
    s->volume = 0.5f;
    s->playOneShot(step, 0.3f);
    h().step(2);
    s->pitch = 0.9f;
    s->playOneShot(step, 0.3f);
    h().step();
    // The first footstep is still running: two frames at pitch 1.2 and one at 0.9 make 0.165 s of
    // its 0.25 s.
    ASSERT_EQ(voices().size(), 2u);
    EXPECT_FLOAT_EQ(voices()[0].pitch, 0.9f) << "one-shots play through the source and take its pitch";

    s->stop();
    // No step lies between stop() and this check, so the one-shots are gone at once.
    EXPECT_TRUE(voices().empty());
    s->playOneShot(death);
    h().step();
    auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].clip, "audio/half.wav");
    EXPECT_FLOAT_EQ(v[0].pitch, 0.9f);
    // The gain is the source's volume alone; the 0.3 belonged to the footsteps and does not stick.
    EXPECT_FLOAT_EQ(v[0].gain, 0.5f);
    EXPECT_FLOAT_EQ(s->pitch, 0.9f);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
}

TEST_P(Audio, SettingsReachWhatPlays) {
    AudioSource* s = speaker(R"("spatialBlend": 1, "minDistance": 2, "maxDistance": 25, "volume": 0.7, "pitch": 1.1)");
    h().step();
    s->play();
    // A voice shows the source's settings as soon as play() returns.
    auto v = voices().at(0);
    EXPECT_TRUE(v.spatial);
    EXPECT_FLOAT_EQ(v.minDistance, 2);
    EXPECT_FLOAT_EQ(v.maxDistance, 25);
    EXPECT_FLOAT_EQ(v.gain, 0.7f);
    EXPECT_FLOAT_EQ(v.pitch, 1.1f);
    EXPECT_EQ(v.position, Vec3(3, 0, 4));

    // The source follows its object at frame step 7; settings changed in code apply there too.
    h().find("Speaker")->transform()->setPosition({-5, 2, 1});
    s->spatialBlend = 0;
    s->volume = 2;   // volumes stop at 1
    s->pitch = -1;   // and pitches at 0
    s->maxDistance = 1;  // never below the minimum distance
    h().step();
    // The pitch of -1 arrives as 0, which holds the clip in place, so the voice is still there for
    // the step after this. The maximum distance of 1 is raised to the minimum of 2.
    v = voices().at(0);
    EXPECT_FALSE(v.spatial);
    EXPECT_FLOAT_EQ(v.gain, 1);
    EXPECT_FLOAT_EQ(v.pitch, 0);
    EXPECT_FLOAT_EQ(v.maxDistance, 2);
    // The moved position is compared once the source is spatial again, as that is when it matters.
    s->spatialBlend = 1;
    h().step();
    EXPECT_EQ(voices().at(0).position, Vec3(-5, 2, 1));
}

TEST_P(Audio, TheListenerFollowsItsObject) {
    speaker();
    Transform* camera = h().find("Camera")->transform();
    camera->setPosition({1, 2, 3});
    // Forward is +Z without rotation, so a yaw of 90 degrees turns it to +X.
    camera->setEulerAngles({0, 90, 0});  // facing +X
    EXPECT_NE(device()->listenerPosition(), Vec3(1, 2, 3)) << "not before frame step 7";
    h().step();
    EXPECT_EQ(device()->listenerPosition(), Vec3(1, 2, 3));
    Vec3 f = device()->listenerForward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // With no enabled listener left, the device goes back to the origin.
    h().find("Camera")->getComponent<AudioListener>()->setEnabled(false);
    h().step();
    EXPECT_EQ(device()->listenerPosition(), Vec3(0));
}

TEST_P(Audio, AClipAtAPointOutlivesItsObject) {
    speaker();
    h().step();
    GameObject* item = h().find("Speaker");
    // The voice belongs to no source, which is why destroying the speaker leaves it playing and
    // v[0].source is null.
    AudioSource::playClipAtPoint(clip("audio/half.wav"), {7, 1, -2}, 0.6f);
    h().scene().destroy(item);
    h().step();
    EXPECT_FALSE(h().find("Speaker"));
    auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].source, nullptr);
    EXPECT_TRUE(v[0].spatial);
    EXPECT_EQ(v[0].position, Vec3(7, 1, -2));
    EXPECT_FLOAT_EQ(v[0].gain, 0.6f);
    EXPECT_FLOAT_EQ(v[0].pitch, 1);
    // One frame has passed since the call, so 8 more make 0.45 s of the 0.5 s clip; the step after
    // that ends it.
    h().step(8);
    EXPECT_EQ(voices().size(), 1u);
    h().step();
    EXPECT_TRUE(voices().empty()) << "it ends with its clip";
}

TEST_P(Audio, ASourceAddedAtRunTimeLoopsWithAPitchSetEachFrame) {
    speaker();
    h().step();
    // As the breath controller does for its heartbeat.
    GameObject* player = h().find("Camera");
    auto* heart = player->addComponent<AudioSource>();
    heart->clip = clip("audio/quarter.wav");
    heart->loop = true;
    // Set before the next step, in which the new component starts and would otherwise act on its
    // default.
    heart->playOnStart = false;
    h().step();
    EXPECT_FALSE(heart->isPlaying());
    heart->play();
    double expected = 0;
    for (int i = 0; i < 12; ++i) {
        heart->pitch = 1 + 0.1f * float(i);
        h().step();
        // The time adds up frame by frame at the pitch of that frame: 0.05 * (1.0 + 1.1 + ... +
        // 2.1) = 0.93 s, which is 0.18 s into the fourth pass.
        expected += kFrame * heart->pitch;
        auto v = voices();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_FLOAT_EQ(v[0].pitch, heart->pitch);
    }
    EXPECT_TRUE(heart->isPlaying());
    EXPECT_NEAR(heart->time(), std::fmod(expected, 0.25), 1e-4);
}

TEST_P(Audio, ASwitchedOffSourceStopsAndCannotPlay) {
    AudioSource* s = speaker(R"("playOnStart": true, "loop": true)");
    h().step();
    s->playOneShot(clip("audio/quarter.wav"));
    // Switching the component off ends both the looping clip and the one-shot.
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    h().step();
    EXPECT_TRUE(voices().empty());
    // A refused play() only logs; the source stays silent until it is enabled and played again.
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(h().log().contains("cannot play while it is switched off"));
    s->setEnabled(true);
    s->play();
    // Switching the whole object off has the same effect, here seen without a step in between.
    h().find("Speaker")->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(voices().empty());
}

TEST_P(Audio, StereoClipsPlayIn3D) {
    AudioSource* s = speaker(R"("clip": "audio/stereo8.wav", "spatialBlend": 1)");
    h().step();
    s->play();
    h().step();
    auto v = voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0].spatial);
    // One of the clip's 10 frames went by before the count.
    EXPECT_EQ(framesUntilSilent(s), 9);
}

TEST_P(Audio, TheMixerSetsTheMasterGainInDecibels) {
    Asset<AudioMixer> mixer = Assets::load<AudioMixer>("audio/Main.mixer.json");
    ASSERT_TRUE(mixer);
    EXPECT_NEAR(device()->masterGain(), 0.5f, 1e-4) << "the file's default applies when the mixer loads";
    struct Case {
        float volume;  // a settings slider's linear value
        float decibels;
        float gain;
    };
    // Decibels are 20 * log10(volume): 0.1 gives -20. Volume 0 has no logarithm, so the scale ends
    // at -80 dB, a gain of 0.0001; volumes outside 0 to 1 are held to that range.
    for (Case c : {Case{1, 0, 1}, Case{0.5f, -6.0206f, 0.5f}, Case{0.1f, -20, 0.1f}, Case{0, -80, 0.0001f},
                   Case{1.5f, 0, 1}, Case{-1, -80, 0.0001f}}) {
        SCOPED_TRACE(c.volume);
        float dB = AudioMixer::volumeToDecibels(c.volume);
        EXPECT_NEAR(dB, c.decibels, 1e-3);
        EXPECT_TRUE(mixer->setFloat("MasterVolume", dB));
        float back = 1;
        EXPECT_TRUE(mixer->getFloat("MasterVolume", back));
        EXPECT_EQ(back, dB);
        // The tolerance is relative, as a fixed one wide enough for a gain of 1 would tell nothing
        // at 0.0001.
        EXPECT_NEAR(device()->masterGain(), c.gain, c.gain * 1e-3);
    }
    EXPECT_FALSE(mixer->setFloat("Volume", -10)) << "not an exposed parameter";
    float music = 0;
    EXPECT_TRUE(mixer->getFloat("Music", music));
    EXPECT_EQ(music, -3);
    EXPECT_TRUE(mixer->setFloat("Music", -12));
    // The gain is still that of the loop's last case, -80 dB; had Music driven it, -12 dB would
    // give about 0.25.
    EXPECT_NEAR(device()->masterGain(), 0.0001f, 1e-7) << "only MasterVolume drives the master gain";

    // The mixer is an asset: a later scene gets the same one, with the value last set.
    speaker();
    EXPECT_EQ(Assets::load<AudioMixer>("audio/Main.mixer.json"), mixer);
    EXPECT_NEAR(device()->masterGain(), 0.0001f, 1e-7);
}

// Puts the mode into each test's name, as in Modes/Audio.PlayAndStop/Silent, so one mode can be
// filtered for.
INSTANTIATE_TEST_SUITE_P(Modes, Audio, ::testing::Values(Mode::NullDriver, Mode::Silent), modeName);

TEST(AudioMixer, RefusesBadFilesNamingTheField) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 1e300 is a valid JSON number but does not fit in a float, so it must be refused rather than
    // become infinite.
    for (Case c : {Case{"[1, 2]", "expected an object"}, Case{R"({ "params": {} })", "unknown key \"params\""},
                   Case{R"({ "parameters": [0] })", "\"parameters\": expected an object"},
                   Case{R"({ "parameters": { "MasterVolume": "loud" } })", "parameter \"MasterVolume\": expected a number"},
                   Case{R"({ "parameters": { "MasterVolume": 1e300 } })", "out of range"},
                   Case{"{ oops", "not valid JSON"}}) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(AudioMixer::parse(c.text, "Main.mixer.json", error));
        EXPECT_NE(error.find("Main.mixer.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace

namespace {

// In a run on real time the device itself says when a clip is over.
TEST(AudioRealTime, TheDeviceTellsWhenAClipEnds) {
    // This test needs an open device, so a setting that turns audio off is cleared before the
    // engine is built.
    unsetenv("STILLBREATH_AUDIO");
    TempDir content;
    writeToneWav(content.path() / "audio/short.wav", {.seconds = 0.1});
    Log::setConsole(false);
    EngineOptions o;
    o.headless = true;
    o.contentDir = content.path().string();
    o.prefsFile = content.file("prefs.json");
    o.savePrefsOnExit = false;
    // The engine is built directly rather than through the harness with its fixed frame time, so
    // steps follow the real clock.
    Engine engine(o);
    ASSERT_TRUE(engine.system<AudioDevice>()->isOpen());
    ASSERT_TRUE(engine.system<AudioDevice>()->reportsDeviceState());
    engine.loadSceneWith("Real", [](Scene& s) {
        // playOnStart is left at its default, and the first step below is enough to start the
        // clip.
        auto* source = s.createObject("Speaker")->addComponent<AudioSource>();
        source->clip = Assets::load<AudioClip>("audio/short.wav");
        return std::string();
    });
    auto* source = engine.scene()->find("Speaker")->getComponent<AudioSource>();
    engine.step();
    ASSERT_TRUE(source->isPlaying());
    auto started = std::chrono::steady_clock::now();
    float furthest = 0;
    // Five seconds is far more than the 0.1 s clip needs; the limit turns a device that never
    // reports the end into a failure instead of a hang.
    while (source->isPlaying() && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
        // Read before the step, while the source still plays, since the time may be back at 0 once
        // it has ended.
        furthest = std::max(furthest, source->time());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.step();
    }
    EXPECT_FALSE(source->isPlaying()) << "the device played the clip to its end";
    EXPECT_GT(furthest, 0.0f) << "the time comes from the device's offset";
    EXPECT_LT(furthest, 0.1f);
    EXPECT_TRUE(engine.scene()->system<AudioSystem>().voices().empty());
}

}  // namespace
