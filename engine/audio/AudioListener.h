#pragma once
// AudioListener ("AudioListener"): the ears of the scene, normally on the main camera's object.
// Its object's pose is followed at frame step 7; with several enabled, the last enabled hears.
#include "engine/core/Component.h"

namespace sb {

class AudioListener : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace sb
