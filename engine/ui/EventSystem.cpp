/*
 * Turns keyboard, D-pad and stick input into moves of one selected object, and into submit and
 * cancel calls on its control. process() is the per-frame entry: it repairs a hidden selection,
 * works out one direction, moves at most once, then handles submit and cancel. move() offers the
 * direction to the selected control first and only then looks for a neighbour by screen position.
 * heldDirection_ and nextRepeat_ carry the auto-repeat from one call to the next.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/EngineCore.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace sb {

namespace {

constexpr double kRepeatDelay = 0.4;   // seconds a direction is held before it repeats
constexpr double kRepeatPeriod = 0.15;
constexpr float kStickThreshold = 0.5f;

Vec2 directionVector(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left: return {-1, 0};
        case MoveDirection::Right: return {1, 0};
        case MoveDirection::Up: return {0, 1};
        case MoveDirection::Down: return {0, -1};
    }
    return {0, 0};
}

bool navigable(const Selectable* s) {
    if (!s->isInteractable()) return false;
    return ui::canvasOf(s->gameObject()) != nullptr;
}

// The nearest selectable whose centre lies in that direction; sideways distance counts double,
// so a control straight ahead wins over a closer one off to the side.
Selectable* neighbour(const std::vector<Selectable*>& all, const Selectable* from, MoveDirection d) {
    Vec2 c = ui::screenRectOf(from->gameObject()).center();
    Vec2 dir = directionVector(d);
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Selectable* s : all) {
        if (s == from || !navigable(s)) continue;
        Vec2 delta = ui::screenRectOf(s->gameObject()).center() - c;
        float along = delta.x * dir.x + delta.y * dir.y;
        // Drops controls that lie behind or level within half a pixel. If none is left the result
        // is null and move() keeps the selection.
        if (along <= 0.5f) continue;
        float side = std::fabs(delta.x * dir.y - delta.y * dir.x);
        // Moving right, a control at (100, 0) scores 100 and one at (60, 30) scores 60 + 2 * 30 =
        // 120, so the first wins.
        float score = along + 2 * side;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// With nothing selected, the first move selects the top-left control.
Selectable* firstNavigable(const std::vector<Selectable*>& all) {
    Selectable* best = nullptr;
    Vec2 bestCentre{0};
    for (Selectable* s : all) {
        if (!navigable(s)) continue;
        Vec2 c = ui::screenRectOf(s->gameObject()).center();
        // Centres within half a pixel in height count as one row, in which the leftmost wins.
        // Screen y grows upward, so a larger y is a higher row.
        if (!best || c.y > bestCentre.y + 0.5f || (std::fabs(c.y - bestCentre.y) <= 0.5f && c.x < bestCentre.x)) {
            best = s;
            bestCentre = c;
        }
    }
    return best;
}

}  // namespace

EventSystem* EventSystem::current() {
    EngineCore* e = EngineCore::currentOrNull();
    if (!e || !e->scene()) return nullptr;
    return e->scene()->system<UiSystem>().eventSystem();
}

void EventSystem::setSelected(GameObject* object) { selected_ = Ref<GameObject>(object); }

Selectable* EventSystem::selectedControl() const {
    GameObject* o = selected_.get();
    // An object in a hidden panel stays in selected_ but offers no control to act on.
    if (!o || !o->activeInHierarchy()) return nullptr;
    return o->getComponent<Selectable>();
}

void EventSystem::move(MoveDirection d) {
    Selectable* current = selectedControl();
    if (current && current->isInteractable() && current->onMove(d)) return;
    const auto& all = scene()->system<UiSystem>().selectables();
    Selectable* next = nullptr;
    if (current && navigable(current)) {
        next = neighbour(all, current, d);
    } else {
        // Nothing usable is selected, so the move only picks a starting control and its direction
        // is ignored.
        next = entryControl();
    }
    if (next) setSelected(next->gameObject());
}

void EventSystem::submit() {
    if (Selectable* s = selectedControl(); s && s->isInteractable()) s->onSubmit();
}

void EventSystem::cancel() {
    // An open list takes the cancel whichever control is selected.
    if (Dropdown* open = scene()->system<UiSystem>().openDropdown()) {
        open->hide();
        return;
    }
    if (Selectable* s = selectedControl(); s && s->isInteractable()) s->onCancel();
}

void EventSystem::process(const InputState& in, double now, const std::vector<KeyCode>& taken) {
    if (in.pointerLocked()) {
        // Forgetting the direction makes one still held after the unlock count as new, so it moves
        // at once instead of resuming an old repeat.
        heldDirection_ = -1;
        return;
    }
    // Comes before any move, so that a move in this frame starts from a control that shows.
    keepSelectionInView();
    using K = KeyCode;
    auto free = [&](K k) { return std::find(taken.begin(), taken.end(), k) == taken.end(); };
    auto keyDown = [&](K k) { return in.keyDown(k) && free(k); };
    auto key = [&](K k) { return in.key(k) && free(k); };
    struct Source {
        MoveDirection d;
        K key, pad;
    };
    static const Source sources[] = {{MoveDirection::Up, K::UpArrow, K::GamepadButton10},
                                     {MoveDirection::Down, K::DownArrow, K::GamepadButton11},
                                     {MoveDirection::Left, K::LeftArrow, K::GamepadButton12},
                                     {MoveDirection::Right, K::RightArrow, K::GamepadButton13}};
    int pressed = -1, held = -1;
    for (auto& s : sources) {
        // The first match in the order of sources wins, so Up beats Right when both go down in one
        // frame.
        if (pressed < 0 && (keyDown(s.key) || keyDown(s.pad))) pressed = int(s.d);
        if (held < 0 && (key(s.key) || key(s.pad))) held = int(s.d);
    }
    // The stick counts only while no arrow or D-pad direction is held.
    if (held < 0) {
        float x = in.gamepadAxis(GamepadAxis::LeftX), y = in.gamepadAxis(GamepadAxis::LeftY);
        if (std::fabs(x) >= kStickThreshold || std::fabs(y) >= kStickThreshold) {
            // The stronger axis decides and a tie goes to the vertical: (0.6, -0.7) is Down.
            if (std::fabs(y) >= std::fabs(x)) held = int(y > 0 ? MoveDirection::Up : MoveDirection::Down);
            else held = int(x > 0 ? MoveDirection::Right : MoveDirection::Left);
        }
    }
    if (pressed >= 0) {
        move(MoveDirection(pressed));
        heldDirection_ = pressed;
        nextRepeat_ = now + kRepeatDelay;
    } else if (held != heldDirection_) {
        heldDirection_ = held;
        if (held >= 0) {
            move(MoveDirection(held));
            nextRepeat_ = now + kRepeatDelay;
        }
    } else if (held >= 0 && now >= nextRepeat_) {
        move(MoveDirection(held));
        nextRepeat_ = now + kRepeatPeriod;
    }
    // Handled after the move, so Enter in the same frame acts on the newly selected control.
    if (keyDown(K::Return) || keyDown(K::GamepadButton0)) submit();
    if (keyDown(K::Escape) || keyDown(K::GamepadButton1)) cancel();
}

void EventSystem::keepSelectionInView() {
    GameObject* o = selected_.get();
    // An empty selection is left alone; the first move fills it.
    if (!o || o->activeInHierarchy()) return;
    // Its panel was hidden: take the first control of what shows now, so that a keyboard or pad
    // player always sees where they are.
    if (Selectable* next = entryControl()) setSelected(next->gameObject());
}

Selectable* EventSystem::entryControl() const {
    GameObject* first = firstSelected.get();
    Selectable* s = first && first->activeInHierarchy() ? first->getComponent<Selectable>() : nullptr;
    return s && navigable(s) ? s : firstNavigable(scene()->system<UiSystem>().selectables());
}

void EventSystem::Start() {
    // A selection made before Start is kept.
    if (!selected_ && firstSelected) setSelected(firstSelected.get());
}

void EventSystem::OnEnable() {
    if (!scene()->system<UiSystem>().addEventSystem(this))
        Log::error("ui: a scene has one EventSystem; the one on '" + gameObject()->path() + "' is ignored");
}

void EventSystem::OnDisable() { scene()->system<UiSystem>().removeEventSystem(this); }

void EventSystem::describe(TypeBuilder<EventSystem>& t) {
    t.field("firstSelected", &EventSystem::firstSelected).tooltip("selected when the scene starts");
    t.stateFn("selected", [](const EventSystem& e) { return Ref<GameObject>(e.selected()); });
}

static ComponentType<EventSystem> registration("EventSystem");

}  // namespace sb
