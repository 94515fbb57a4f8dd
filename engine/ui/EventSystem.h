#pragma once
// The scene's menu input: the selected object, moved between selectables with the arrow keys,
// the D-pad or the left stick (to the nearest one in that direction on screen), pressed with
// Enter or pad A; Escape or pad B closes an open dropdown. When the selected control's panel is
// hidden, the selection moves to the first control of what is shown (firstSelected when it is). Menu input is read only while the
// pointer is not locked, so a level's controls never press a button by accident. A scene has
// at most one; a second is ignored with an error.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Selectable.h"

namespace sb {

class InputState;

class EventSystem : public Behaviour {
public:
    Ref<GameObject> firstSelected;  // selected when the scene starts

    // The active scene's event system, or null.
    static EventSystem* current();

    GameObject* selected() const { return selected_.get(); }
    void setSelected(GameObject* object);

    // Moves the selection or lets the selected control use the direction.
    void move(MoveDirection d);
    void submit();
    void cancel();
    // Frame step 5, before every Update: reads this frame's menu input, but for the keys that
    // shortcuts took.
    void process(const InputState& input, double unscaledTime, const std::vector<KeyCode>& taken = {});

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<EventSystem>& t);

private:
    Selectable* selectedControl() const;
    void keepSelectionInView();
    // Where a selection starts: firstSelected when it can be selected, else the top-left control.
    Selectable* entryControl() const;

    Ref<GameObject> selected_;
    int heldDirection_ = -1;
    double nextRepeat_ = 0;
};

}  // namespace sb
