#pragma once
// A trigger zone's scene event: when a collider enters the zone on this object (a collider whose
// own object has `tagFilter`, or any when it is empty), the bindings of onTriggerEnter are called,
// as a button's are on a click. A scene unlocks a door or starts a machine with it.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace sb {

class TriggerEvents : public Script {
public:
    std::string tagFilter;
    UiEvent<> onTriggerEnter;

    void OnTriggerEnter(Collider& other) override;

    static void describe(TypeBuilder<TriggerEvents>& t);
};

}  // namespace sb
