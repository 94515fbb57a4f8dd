// Audio logs: the toggle, the voice from the recorder, the shared subtitle, the automatic stop
// after the clip's length (cancelled by an early stop, held by a pause), and the designer's
// mistakes written to the log.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/ambience/AudioLogItem.h"
#include "tests/game/interaction/ReadingRoom.h"

using namespace sb;
using game::AudioLogItem;
using game::test::ReadingRoom;
using game::test::state;

namespace {

// Reads the recorder and its subtitle from outside: isPlaying comes through state by field name,
// and the subtitle counts as shown only when the panel and its line both are.
struct LogRoom : ReadingRoom {
    AudioLogItem* recorder(const char* name) { return get<AudioLogItem>(name); }
    bool playing(const char* name) { return state(recorder(name), "isPlaying").get<bool>(); }
    bool subtitleShown() { return shown("Canvas/SubtitlePanel") && shown("Canvas/SubtitlePanel/Line"); }
    std::string subtitle() { return get<Text>("Canvas/SubtitlePanel/Line")->text; }
    // Steps until `seconds` of scaled time have passed since `from`.
    void runUntil(double from, double seconds) {
        while (Time::time() - from < seconds - 1e-6) step();
    }
};

}  // namespace

TEST(AudioLog, TogglesItsVoiceFromTheRecorderWithItsSubtitle) {
    LogRoom room;
    auto* source = room.get<AudioSource>("Recorder");
    EXPECT_FLOAT_EQ(source->spatialBlend, 1) << "set when the level starts";
    EXPECT_FALSE(source->playOnStart);
    EXPECT_FALSE(room.subtitleShown()) << "hidden when the level starts";

    room.recorder("Recorder")->Interact();
    EXPECT_TRUE(room.playing("Recorder"));
    EXPECT_TRUE(room.subtitleShown());
    room.step(2);
    auto voice = room.voicesOf("recording_1s");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_TRUE(voice[0].spatial);
    // A spatial voice is heard from its position, so it must sit at the recorder.
    EXPECT_EQ(voice[0].position, room.find("Recorder")->transform()->position());
    EXPECT_EQ(room.subtitle(), "This is the first recording.");
    for (const char* line : {"1. Interact chamado no Gravador.", "2. Tentando tocar áudio...",
                             "3. Gerenciador de Legenda encontrado. Enviando texto..."})
        EXPECT_TRUE(room.log().contains(line)) << line;

    // Again: stopped at once, the subtitle hidden, the automatic stop cancelled.
    room.recorder("Recorder")->Interact();
    EXPECT_FALSE(room.playing("Recorder"));
    EXPECT_FALSE(room.subtitleShown());
    // Were StopLog still pending, it would end a later play too early.
    EXPECT_FALSE(room.recorder("Recorder")->isInvoking("StopLog"));
    room.step();
    EXPECT_TRUE(room.voicesOf("recording_1s").empty());

    // A third time it plays from the start.
    room.step(10);
    room.recorder("Recorder")->Interact();
    voice = room.voicesOf("recording_1s");
    ASSERT_EQ(voice.size(), 1u);
    // No step lies between Interact and this read, so a time of 0 means a restart from the
    // beginning and not a resumed clip.
    EXPECT_EQ(voice[0].time, 0);
    EXPECT_EQ(room.log().errorCount(), 0);
}

TEST(AudioLog, StopsByItselfAfterTheClipsLengthInScaledTime) {
    // The clip lasts one second of scaled time. In the paused case 0.4 s are played, 0.5 s held
    // and 0.6 s played, so the stop falls at 0.4 + 0.5 + 0.6 = 1.5 s of unscaled time.
    struct Case {
        const char* label;
        double pauseAt;      // seconds after playing; negative: no pause
        double stopsAfter;   // seconds of unscaled time
    } cases[] = {{"played through", -1, 1.0}, {"paused for half a second on the way", 0.4, 1.5}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        LogRoom room;
        double start = room.engine().clock().unscaledTime;
        room.recorder("Recorder")->Interact();
        bool paused = false;
        // Unscaled time goes on during the pause, so it can measure it. The 1e-6 absorbs rounding
        // in the sums; without it the loop could run one frame too many and meet a log that has
        // already stopped.
        while (room.engine().clock().unscaledTime - start < c.stopsAfter - 1e-6) {
            double t = room.engine().clock().unscaledTime - start;
            // paused is set once and not cleared, so the scale drops to 0 a single time; after the
            // resume this condition stays false.
            if (c.pauseAt >= 0 && !paused && t >= c.pauseAt - 1e-6) {
                Time::setTimeScale(0);
                paused = true;
            }
            if (paused && t >= c.pauseAt + 0.5 - 1e-6) Time::setTimeScale(1);
            ASSERT_TRUE(room.playing("Recorder")) << "at " << t;
            ASSERT_TRUE(room.subtitleShown());
            room.step();
        }
        EXPECT_FALSE(room.playing("Recorder")) << "not a frame later";
        EXPECT_FALSE(room.subtitleShown());
        Time::setTimeScale(1);
    }
}

TEST(AudioLog, AnEarlyStopCancelsTheAutomaticOne) {
    LogRoom room;
    double start = Time::time();
    room.recorder("Recorder")->Interact();
    room.runUntil(start, 0.5);
    room.recorder("Recorder")->Interact();  // stopped
    room.runUntil(start, 0.7);
    room.recorder("Recorder")->Interact();  // again, for a whole second from now
    room.runUntil(start, 1.2);
    EXPECT_TRUE(room.playing("Recorder")) << "the first play's stop was cancelled";
    EXPECT_TRUE(room.subtitleShown());
    room.runUntil(start, 1.72);
    EXPECT_FALSE(room.playing("Recorder"));
}

// Recorder runs from 0 to 1 s, Recorder2 from 0.2 to 2.2 s. At 1.02 the first has just stopped and
// taken the shared panel down, while the second goes on speaking without a subtitle until 2.2.
TEST(AudioLog, EveryLogSharesOneSubtitleAndAnyStopHidesIt) {
    LogRoom room;
    double start = Time::time();
    room.recorder("Recorder")->Interact();  // one second
    room.runUntil(start, 0.2);
    room.recorder("Recorder2")->Interact();  // two seconds
    room.step(2);
    EXPECT_EQ(room.subtitle(), "This is the second recording.") << "the log started last";
    // The common start of the two clip names matches both voices.
    EXPECT_EQ(room.voicesOf("recording_").size(), 2u) << "both voices are heard";
    room.runUntil(start, 1.02);
    EXPECT_FALSE(room.playing("Recorder"));
    EXPECT_TRUE(room.playing("Recorder2"));
    EXPECT_FALSE(room.subtitleShown()) << "the first log's stop hides the second's subtitle";
    EXPECT_EQ(room.voicesOf("recording_2s").size(), 1u);
    room.runUntil(start, 2.22);
    EXPECT_FALSE(room.playing("Recorder2"));
}

TEST(AudioLog, DesignerMistakesAreLoggedAndSkipTheirStep) {
    // No clip: the error at every interaction; nothing plays, shows or is scheduled.
    {
        LogRoom room;
        for (int i = 0; i < 2; ++i) {
            room.recorder("Silent")->Interact();
            room.step();
        }
        // Two interactions give two errors, so the message is not limited to the first. The equal
        // total in errorCount shows that no other error was logged.
        EXPECT_EQ(room.log().count("ERRO: O AudioClip está vazio no Inspector!"), 2);
        EXPECT_EQ(room.log().errorCount(), 2);
        EXPECT_FALSE(room.playing("Silent"));
        EXPECT_FALSE(room.subtitleShown());
        EXPECT_FALSE(room.recorder("Silent")->isInvoking("StopLog"));
    }
    // No subtitle display: the voice plays without one, and stops.
    {
        LogRoom room;
        room.scene().destroy(room.find("Subtitles"));
        // A frame passes so that Interact meets a scene in which the display is already gone.
        room.step();
        room.recorder("Recorder")->Interact();
        room.step();
        EXPECT_TRUE(room.log().contains(
            "ERRO CRÍTICO: SubtitleUIManager.Instance é NULL! O script não está na cena ou está desligado."));
        EXPECT_EQ(room.voicesOf("recording_1s").size(), 1u);
        // The second Interact must still act as a stop when there is no subtitle to hide.
        room.recorder("Recorder")->Interact();
        EXPECT_FALSE(room.playing("Recorder"));
    }
}
