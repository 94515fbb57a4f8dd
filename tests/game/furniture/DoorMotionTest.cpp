// The hinged doors of the three pieces: their rest and open rotations, how each piece moves them,
// what the time scale does to a move, where a move ends at any frame rate, and uses that come
// while a move runs.
#include "tests/game/furniture/FurnitureRoom.h"

namespace furniture_test {
namespace {

Quat localRotation(Room& r, const char* path) { return r.at(path)->localRotation(); }

TEST(HingedDoors, OpenRotationIsTheRestTurnedAboutTheDoorsOwnAxis) {
    const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        const char* label;
        Vec3 axis;
        float angle;
        Quat left, right;  // the swings
    } cases[] = {
        {"the default: 120 degrees about y, mirrored", Y, 120, math::angleAxis(-120, Y), math::angleAxis(120, Y)},
        {"90 degrees about z", Z, 90, math::angleAxis(-90, Z), math::angleAxis(90, Z)},
        {"weights on x and y: the x turn, then the y turn", Vec3(1, 1, 0), 45,
         math::angleAxis(-45, Y) * math::angleAxis(-45, X), math::angleAxis(45, Y) * math::angleAxis(45, X)},
        {"more than half a turn", Y, 200, math::angleAxis(-200, Y), math::angleAxis(200, Y)},
    };
    const Quat restLeft = math::euler(0, 30, 0), restRight = math::euler(10, 0, 5);
    for (const Piece& p : kPieces)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.label) + ", " + c.label);
            Room r(kFrame, {set(p, "rotationAxis", Json::array({c.axis.x, c.axis.y, c.axis.z})),
                            set(p, "doorOpenAngle", c.angle)});
            r.at(p.left)->setLocalRotation(restLeft);
            r.at(p.right)->setLocalRotation(restRight);
            r.h.step();
            Component* piece = component(r, p);
            EXPECT_LT(angleBetween(r.rotationState(piece, "initialLeftRot"), restLeft), 1e-3f);
            EXPECT_LT(angleBetween(r.rotationState(piece, "initialRightRot"), restRight), 1e-3f);
            EXPECT_LT(angleBetween(r.rotationState(piece, "openLeftRot"), restLeft * c.left), 1e-3f);
            EXPECT_LT(angleBetween(r.rotationState(piece, "openRightRot"), restRight * c.right), 1e-3f);
            // A whole opening lands on them (the shorter way round for more than half a turn).
            interact(r, p);
            r.h.step(kMoveFrames - 1);
            EXPECT_LT(angleBetween(localRotation(r, p.left), restLeft * c.left), 1e-3f);
            EXPECT_LT(angleBetween(localRotation(r, p.right), restRight * c.right), 1e-3f);
        }
}

// The wardrobe turns its doors between the fixed rotations at a constant speed; the others cut
// what is left of the turn by the progress so far at each step: at 60 frames a second the first
// step covers 1/30 of it, ten steps about 88 %, fifteen about 99 %.
TEST(HingedDoors, EachPieceMovesItsDoorsByItsOwnRule) {
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.label);
        const float frame = p.closesIn ? 1.0f / 60 : kFrame;
        const float steps = 1 / (2 * frame);
        Room r(frame);
        r.h.step();
        interact(r, p);
        float left = 1;  // of the turn, after the steps so far
        for (int step = 1; step <= 15; ++step) {
            left = p.closesIn ? left * (1 - step / steps) : 1 - step / steps;
            float turned = angleBetween(localRotation(r, p.left), Quat(1, 0, 0, 0));
            EXPECT_NEAR(turned, 120 * (1 - left), 0.01f) << "step " << step;
            r.h.step();
        }
        if (p.closesIn) {
            EXPECT_NEAR(1 - left, 0.99f, 0.005f);
        }
    }
}

TEST(HingedDoors, AtTimeScaleZeroAMoveStandsOrClosesInWithoutEnding) {
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.label);
        Room r;
        r.h.step();
        interact(r, p);
        r.h.step(4);
        const Quat open = r.rotationState(component(r, p), "openLeftRot");
        Time::setTimeScale(0);
        float before = angleBetween(localRotation(r, p.left), open);
        for (int i = 0; i < 20; ++i) {
            r.h.step();
            float now = angleBetween(localRotation(r, p.left), open);
            if (p.closesIn) {
                EXPECT_LT(now, before) << "closes in, frame " << i;
            } else {
                EXPECT_EQ(now, before) << "stands, frame " << i;
            }
            before = now;
            ASSERT_TRUE(busy(r, p)) << "the move does not end";
        }
        Time::setTimeScale(1);
        r.h.step(kMoveFrames - 5);
        EXPECT_LT(angleBetween(localRotation(r, p.left), open), 1e-3f) << "and goes on when time runs";
    }
}

// However the frames fall, a move ends exactly on its target: the cabinet and the wardrobe open,
// the locker back at rest after taking the player in.
TEST(HingedDoors, AMoveEndsExactlyOnItsTargetAtAnyFrameRate) {
    for (const Piece& p : kPieces)
        for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 64, 1.0f / 144, 0.045f}) {
            SCOPED_TRACE(std::string(p.label) + " at " + std::to_string(1 / frame) + " frames a second");
            Room r(frame);
            r.h.step();
            Component* piece = component(r, p);
            const bool entering = std::string(p.type) == "HidingSpot";
            const char* target = entering ? "initialLeftRot" : "openLeftRot";
            interact(r, p);
            int moves = entering ? 2 : 1;
            int frames = 0;
            while (busy(r, p) && frames < 200) {
                r.h.step();
                ++frames;
            }
            // The progress grows by doorSpeed times the frame time a step; a move ends in the frame
            // after the step in which it reached 1.
            int steps = 0;
            for (float t = 0; t < 1; t += 2 * frame) ++steps;
            EXPECT_EQ(frames, moves * steps) << "each move lasts half a second";
            EXPECT_LT(angleBetween(localRotation(r, p.left), r.rotationState(piece, target)), 1e-4f);
            EXPECT_LT(angleBetween(localRotation(r, p.right), r.rotationState(piece, entering ? "initialRightRot" : "openRightRot")),
                      1e-4f);
        }
}

// What a piece did in each frame of a run: its left door, whether it moved, its toggled flag and
// the sounds that started.
struct Frame {
    Quat door;
    bool busy, toggled;
    std::vector<std::string> sounds;
};

// A use while a move runs is dropped, not kept for later: a piece used twice in the first frame
// and again half-way through each move runs frame for frame like one used once, sounds included.
// Once the move is over, the next use reverses it.
TEST(HingedDoors, UsesDuringAMoveAreDropped) {
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.label);
        const bool spot = std::string(p.type) == "HidingSpot";
        const char* toggled = spot ? "isPlayerInside" : "isOpen";
        const std::string sound = spot ? "Locker" : std::string(p.object) == "Cabinet" ? "Cabinet" : "Wardrobe/Scare";
        const int frames = (spot ? 2 : 1) * kMoveFrames;
        auto run = [&](bool often) {
            std::vector<Frame> trace;
            Room r;
            r.h.step();
            interact(r, p);
            if (often) interact(r, p);
            for (int frame = 0; frame < frames + 5; ++frame) {
                if (often && frame % kMoveFrames == 10) interact(r, p);
                std::vector<std::string> sounds = r.started(r.h.get<AudioSource>(sound));
                r.h.step();
                trace.push_back({r.at(p.left)->localRotation(), busy(r, p), r.flag(component(r, p), toggled), sounds});
            }
            EXPECT_FALSE(busy(r, p));
            EXPECT_TRUE(r.flag(component(r, p), toggled));
            interact(r, p);
            EXPECT_TRUE(busy(r, p));
            r.h.step(frames + 1);
            EXPECT_FALSE(r.flag(component(r, p), toggled)) << "reversed";
            return trace;
        };
        std::vector<Frame> once = run(false), often = run(true);
        for (size_t f = 0; f < once.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            ASSERT_LT(angleBetween(often[f].door, once[f].door), 1e-4f);
            ASSERT_EQ(often[f].busy, once[f].busy);
            ASSERT_EQ(often[f].toggled, once[f].toggled);
            ASSERT_EQ(often[f].sounds, once[f].sounds);
        }
        EXPECT_EQ(once[0].sounds.size(), 1u) << "the move's sound";
    }
}

}  // namespace
}  // namespace furniture_test
