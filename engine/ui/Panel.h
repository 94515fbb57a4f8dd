#pragma once
// A part of a menu that buttons show and hide: "Show" and "Hide" activate and deactivate the
// panel's object, so a binding such as {"target": "Canvas/Settings", "call": "Panel.Show"}
// switches screens without a script of its own.
#include "engine/core/Component.h"

namespace sb {

class Panel : public Component {
public:
    void Show();
    void Hide();
    static void describe(TypeBuilder<Panel>& t);
};

}  // namespace sb
