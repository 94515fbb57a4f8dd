// The cabinet: its door sound with every move, and cabinets with one door or none.
#include "tests/game/furniture/FurnitureRoom.h"

namespace furniture_test {
namespace {

TEST(SimpleContainer, EveryMoveStartsWithTheDoorSoundWhateverDoorsItHas) {
    struct Case {
        const char* label;
        Json left, right;
    } cases[] = {
        {"two doors", "Cabinet/DoorL", "Cabinet/DoorR"},
        {"the left door only", "Cabinet/DoorL", nullptr},
        {"the right door only", nullptr, "Cabinet/DoorR"},
        {"no door: busy for a move all the same", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Room r(kFrame, {{"Cabinet", "SimpleContainer", "leftDoor", c.left}, {"Cabinet", "SimpleContainer", "rightDoor", c.right}});
        r.h.step();
        const AudioSource* sound = r.h.get<AudioSource>("Cabinet");
        for (bool opening : {true, false}) {
            SCOPED_TRACE(opening ? "opening" : "closing");
            r.cabinet()->Interact();
            EXPECT_EQ(r.flag(r.cabinet(), "isOpen"), opening);
            EXPECT_EQ(r.started(sound), std::vector<std::string>{"audio/door_open.wav"});
            for (int frame = 1; frame <= kMoveFrames; ++frame) {
                ASSERT_TRUE(r.flag(r.cabinet(), "isAnimating")) << "frame " << frame;
                r.h.step();
            }
            EXPECT_FALSE(r.flag(r.cabinet(), "isAnimating"));
            // A door that is set moved (and is back at rest after closing); one that is not, never did.
            for (auto [door, set] : {std::pair{"Cabinet/DoorL", !c.left.is_null()}, {"Cabinet/DoorR", !c.right.is_null()}})
                EXPECT_NEAR(angleBetween(r.at(door)->localRotation(), Quat(1, 0, 0, 0)), set && opening ? 120 : 0, 1e-3f)
                    << door;
        }
    }
}

}  // namespace
}  // namespace furniture_test
