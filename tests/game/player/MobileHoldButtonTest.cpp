/*
 * Checks when an on-screen button counts as held, by playing overlapping touches on the run button
 * and reading isHeld between the events.
 */
#include <gtest/gtest.h>

#include "game/player/MobileHoldButton.h"
#include "tests/game/player/PlayerRoom.h"

using game::MobileHoldButton;
using game::test::PlayerRoom;
using game::test::scheme;

// The run button is at (980, 150); it does not count fingers.
TEST(MobileHoldButton, HeldFromPointerDownToTheNextPointerUp) {
    PlayerRoom room({scheme("Touchscreen")});
    auto* button = room.get<MobileHoldButton>("Canvas/RunButton");
    room.play(
        "0 touch 1 down 400 400\n"
        "0.02 touch 1 move 980 150\n"  // went down elsewhere: not on the button
        "0.1 touch 2 down 980 150\n"
        "0.2 touch 3 down 1000 170\n"
        "0.3 touch 2 up\n"
        "0.4 touch 3 up\n");
    // The checks fall at 0.08, 0.18, 0.28, 0.38 and 0.48 s, each clear of the nearest event, so
    // frame rounding cannot change which touches have been handled.
    room.run(0.08);
    EXPECT_FALSE(button->isHeld);
    room.run(0.1);
    EXPECT_TRUE(button->isHeld);
    room.run(0.1);
    EXPECT_TRUE(button->isHeld);
    room.run(0.1);
    EXPECT_FALSE(button->isHeld) << "the first finger lifted clears it, though another is still on it";
    room.run(0.1);
    EXPECT_FALSE(button->isHeld);
}
