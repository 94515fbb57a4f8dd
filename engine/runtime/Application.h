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

    void Awake() override;
    static void describe(TypeBuilder<Application>& t);
};

}  // namespace sb
