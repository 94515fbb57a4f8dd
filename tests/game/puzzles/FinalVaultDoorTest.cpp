// The vault door: its light, its slide (length, pace, world axes), its single opening, and a
// slide that stands still at time scale 0.
#include "engine/core/Time.h"
#include "tests/game/puzzles/PuzzleTest.h"

using namespace sb;
using namespace puzzle_test;

namespace {
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_LT(math::distance(a, b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x
                                           << ", " << b.y << ", " << b.z << ")";
}
}  // namespace

TEST(FinalVaultDoor, SlidesByItsOffsetAtItsPace) {
    const Vec3 closed(0, 1.2f, 6);
    struct Case {
        const char* label;
        Vec3 offset;
        float speed;
        int framesToOpen;  // after the frame of the call; -1: never leaves the closed place
    } cases[] = {
        {"the default: 3 m up in a second", {0, 3, 0}, 1, frames(1) - 1},
        {"twice the pace", {0, 3, 0}, 2, frames(0.5) - 1},
        {"sideways in world axes, whatever the door's turn", {2, 0, 0}, 1, frames(1) - 1},
        {"a pace of 0", {0, 3, 0}, 0, -1},
        {"a pace below 0", {0, 3, 0}, -1, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        VaultRoom h({{"Vault", "FinalVaultDoor", "moveOffset", Json::array({c.offset.x, c.offset.y, c.offset.z})},
                     {"Vault", "FinalVaultDoor", "animationSpeed", c.speed}});
        auto* vault = h.vault();
        EXPECT_EQ(h.light()->color, Color::red());
        vault->OpenVault();
        EXPECT_EQ(h.light()->color, Color::green());
        const Vec3 open = closed + c.offset;
        if (c.framesToOpen < 0) {
            h.step(frames(3));
            expectNear(h.door()->position(), closed, "stays shut");
            continue;
        }
        // It moves in the frame of the call, linearly.
        expectNear(h.door()->position(), closed + c.offset * (kFrame * c.speed), "the first step");
        h.step(c.framesToOpen / 2);
        expectNear(h.door()->position(), closed + c.offset * (kFrame * c.speed * float(c.framesToOpen / 2 + 1)), "half way");
        h.step(c.framesToOpen - c.framesToOpen / 2 - 1);
        EXPECT_GT(math::distance(h.door()->position(), open), 1e-3f) << "not there a frame early";
        h.step();
        expectNear(h.door()->position(), open, "open");
        h.step(frames(1));
        expectNear(h.door()->position(), open, "and there it stays");
    }
}

TEST(FinalVaultDoor, OpensOnceAndAlwaysAlongItsLine) {
    VaultRoom h;
    const Vec3 closed(0, 1.2f, 6), open(0, 4.2f, 6);
    // Moved by something else after the start: put back on the line in the slide's first frame.
    h.door()->setPosition(Vec3(5, 0, 0));
    h.vault()->OpenVault();
    expectNear(h.door()->position(), closed + Vec3(0, 3 * kFrame, 0), "back on the line");
    h.step(frames(0.5) - 1);
    Vec3 halfWay = h.door()->position();
    expectNear(halfWay, closed + Vec3(0, 1.5f, 0), "half way");
    // A second call (a fourth card, say) neither restarts nor speeds the slide.
    h.vault()->OpenVault();
    h.step();
    expectNear(h.door()->position(), halfWay + Vec3(0, 3 * kFrame, 0), "one frame on");
    h.step(frames(1));
    expectNear(h.door()->position(), open, "open");
    h.vault()->OpenVault();
    h.step(frames(1));
    expectNear(h.door()->position(), open, "still open");
    EXPECT_EQ(h.light()->color, Color::green());
}

TEST(FinalVaultDoor, StandsStillAtTimeScaleZeroAndSkipsWhatIsMissing) {
    {
        VaultRoom h;
        h.vault()->OpenVault();
        Vec3 at = h.door()->position();
        Time::setTimeScale(0);
        h.step(frames(2));
        expectNear(h.door()->position(), at, "paused");
        Time::setTimeScale(1);
        h.step(frames(1));
        expectNear(h.door()->position(), Vec3(0, 4.2f, 6), "open once time runs");
    }
    // A missing reference skips its own step only.
    struct Case {
        const char* label;
        bool door, light;
    } missing[] = {{"no door model: the light still turns green", false, true},
                   {"no light: the door still slides", true, false}};
    for (auto& c : missing) {
        SCOPED_TRACE(c.label);
        VaultRoom h;
        if (!c.door) h.vault()->doorModel.reset();
        if (!c.light) h.vault()->statusLight.reset();
        h.vault()->OpenVault();
        h.step(frames(1.5));
        expectNear(h.door()->position(), c.door ? Vec3(0, 4.2f, 6) : Vec3(0, 1.2f, 6), "where the door stands");
        EXPECT_EQ(h.light()->color, c.light ? Color::green() : Color::red());
    }
}
