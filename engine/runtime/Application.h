#pragma once
// The running game as a scene sees it: a button's binding quits through it, and objects that
// only make sense on a desktop (a quit button) are hidden on a phone, where the system closes
// apps itself.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sb {

class GameObject;

class Application : public Behaviour {
public:
    std::vector<Ref<GameObject>> desktopOnly;

    // Ends the run after this frame, with the clean exit's save of the preferences.
    void Quit();
    static bool isDesktop();
    // Whether the game is played on a touch screen: always on a phone, and on a desktop when the
    // run was started for it (`--touch`). Levels switch to their on-screen controls then.
    static bool playsByTouch();

    void Awake() override;
    static void describe(TypeBuilder<Application>& t);
};

}  // namespace sb
