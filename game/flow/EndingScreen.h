#pragma once
#include "engine/core/Component.h"

namespace game {

// The last screen of the game. It is reached from a level, whose pointer is locked for play: the
// screen frees and shows it when it starts, so that its button can be pressed with the mouse (or
// selected with the keyboard and the pad, which the menu input reads only while the pointer is
// free).
class EndingScreen : public sb::Script {
public:
    void Start() override;

    static void describe(sb::TypeBuilder<EndingScreen>& t);
};

}  // namespace game
