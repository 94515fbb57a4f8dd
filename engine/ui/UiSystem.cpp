/*
 * Runs a scene's UI each frame: it turns scripted clicks, the mouse and fingers into pointer
 * events, offers keys to shortcuts and then the event system, and draws the canvases into the
 * overlay. Hit testing and drawing share one walk over the canvases, so what is drawn later is hit
 * first. A press records in pointers_ which objects get its drag, up and click, and later moves
 * and releases follow that record. Canvases, controls and shortcuts are held as raw pointers, so
 * each must be removed before it is destroyed.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineCore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace sb {

namespace {

constexpr int kMousePointer = -1;
// Both ids are negative so that the touch code, which skips ids below zero, never ends the mouse's
// or a script's pointer.
constexpr int kScriptPointer = -2;

// The first object, from `from` up through its parents, with an enabled component of kind H.
template <class H>
GameObject* findUp(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return t->gameObject();
    return nullptr;
}

template <class H, class F>
void sendTo(GameObject* o, F&& f) {
    if (!o || !o->activeInHierarchy()) return;
    // The handlers are gathered before the first call, because a handler may add components to the
    // object and change the list being walked.
    std::vector<H*> handlers;
    for (auto& c : o->components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) handlers.push_back(h);
    for (H* h : handlers) uievents::callGuarded([&] { f(*h); });
}

// A canvas nested under another is drawn as part of that one's tree; listing it as well would
// visit its objects twice.
bool isRootCanvas(const Canvas* c) {
    for (Transform* t = c->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->getComponent<Canvas>()) return false;
    return true;
}

void visitTree(GameObject* o, const Rect& parentUnits, float scale,
               const std::function<void(GameObject*, const Rect&, float)>& visit) {
    if (!o->activeInHierarchy() || o->isDestroyPending()) return;
    // Rectangles stay in canvas units on the way down and are scaled only for the visitor, so the
    // scale is applied once however deep the object is.
    Rect units = ui::childRect(o, parentUnits);
    visit(o, {units.min * scale, units.max * scale}, scale);
    for (Transform* child : o->transform()->children()) visitTree(child->gameObject(), units, scale, visit);
}

}  // namespace

std::vector<Canvas*> UiSystem::sortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && isRootCanvas(c)) out.push_back(c);
    // Ascending order puts the highest sortOrder last, hence on top; the stable sort keeps
    // canvases with equal orders in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

void UiSystem::forEachObject(const std::function<void(GameObject*, const Rect&, float)>& visit) const {
    for (Canvas* c : sortedCanvases()) {
        float scale = c->scaleFactor();
        GameObject* root = c->gameObject();
        Rect units = c->rect();
        visit(root, {units.min * scale, units.max * scale}, scale);
        for (Transform* child : root->transform()->children()) visitTree(child->gameObject(), units, scale, visit);
    }
}

GameObject* UiSystem::raycast(Vec2 p) const {
    // The open list is drawn after all canvases, so it is tested before them, even where it hangs
    // outside its object's own rectangle.
    if (Dropdown* d = openDropdown(); d && d->isExpanded() && d->listRect().contains(p)) return d->gameObject();
    GameObject* top = nullptr;
    forEachObject([&](GameObject* o, const Rect& r, float) {
        if (!r.contains(p)) return;
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) {
                // Each later hit replaces the earlier one. Parents are visited before children and
                // lower canvases before higher ones, so the last hit is the topmost.
                top = o;
                return;
            }
    });
    return top;
}

void UiSystem::pointerDownOn(int id, Vec2 position, GameObject* hit) {
    Pointer p;
    p.position = p.pressPosition = position;
    if (Dropdown* open = openDropdown(); open && open->isExpanded()) {
        // A press on empty space has a null hit and counts as outside the list.
        bool onIt = hit && (hit == open->gameObject() || hit->transform()->isChildOf(open->transform()));
        if (!onIt) {
            open->hide();
            // A player's press outside the open list only closes it: the pointer is followed,
            // but reaches nothing until it goes up.
            if (id != kScriptPointer) {
                pointers_[id] = p;
                return;
            }
        }
    }
    PointerEvent e{id, position, Vec2(0), position};
    GameObject* down = findUp<PointerDownHandler>(hit);
    p.click = Ref<GameObject>(findUp<PointerClickHandler>(hit));
    // The search starts at the object that took the down, so a control counting its presses gets
    // the matching up. If nothing handles the down, it starts at the hit object instead.
    p.up = Ref<GameObject>(findUp<PointerUpHandler>(down ? down : hit));
    p.drag = Ref<GameObject>(findUp<DragHandler>(hit));
    // Stored before the handlers run, so the pointer is already known if one of them reaches back
    // into the system.
    pointers_[id] = p;
    if (down) sendTo<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void UiSystem::pointerDown(int id, Vec2 position) {
    // A second down without an up ends the first press as cancelled, so its control gets the up
    // but no click.
    if (pointers_.count(id)) pointerUp(id, position, true);
    pointerDownOn(id, position, raycast(position));
}

void UiSystem::pointerMove(int id, Vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    // The delta is taken before the stored position is overwritten: from (100, 50) to (110, 50) it
    // is (10, 0).
    PointerEvent e{id, position, position - p.position, p.pressPosition};
    p.position = position;
    if (GameObject* d = p.drag.get()) sendTo<DragHandler>(d, [&](DragHandler& h) { h.OnDrag(e); });
}

void UiSystem::pointerUp(int id, Vec2 position, bool cancelled) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, so the record outlives the map entry and a nested
    // call cannot release the same pointer twice.
    Pointer p = it->second;
    pointers_.erase(it);
    PointerEvent e{id, position, position - p.position, p.pressPosition};
    if (GameObject* up = p.up.get()) sendTo<PointerUpHandler>(up, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    GameObject* click = p.click.get();
    if (cancelled || !click) return;
    // A click needs the release over the object that was pressed.
    GameObject* over = raycast(position);
    if (over && (over == click || over->transform()->isChildOf(click->transform())))
        sendTo<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

// Sends down, up and click in one call, aimed at the given object without a raycast, so something
// lying over it does not block the click.
void UiSystem::click(GameObject* object) {
    if (!object || !object->activeInHierarchy()) return;
    Vec2 at = ui::screenRectOf(object).center();
    pointerDownOn(kScriptPointer, at, object);
    auto it = pointers_.find(kScriptPointer);
    // The down handler may have cleared the pointers, for example through sceneUnloading.
    if (it == pointers_.end()) return;
    Pointer p = it->second;
    pointers_.erase(it);
    PointerEvent e{kScriptPointer, at, Vec2(0), at};
    if (GameObject* up = p.up.get()) sendTo<PointerUpHandler>(up, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    if (GameObject* c = p.click.get())
        sendTo<PointerClickHandler>(c, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
}

void UiSystem::dispatchMouse() {
    InputState& in = InputState::of(EngineCore::current());
    if (in.pointerLocked()) {
        // Locking the pointer in the middle of a press releases the control without clicking it.
        if (pointers_.count(kMousePointer)) pointerUp(kMousePointer, in.pointerPosition(), true);
        hovered_.reset();
        return;
    }
    Vec2 at = in.pointerPosition();
    GameObject* over = raycast(at);
    GameObject* control = findUp<Selectable>(over);
    hovered_ = Ref<Selectable>(control ? control->getComponent<Selectable>() : nullptr);
    if (Dropdown* open = openDropdown(); open && open->isExpanded()) {
        int item = open->itemAt(at);
        // Only a moving mouse changes the highlighted item; one resting over the list leaves a
        // highlight set by other means alone.
        if (item >= 0 && in.mouseDelta() != Vec2(0)) open->setHighlightedItem(item);
    }
    // Down is handled before up, so a press and release within the same frame still makes a click.
    if (in.keyDown(KeyCode::Mouse0)) pointerDown(kMousePointer, at);
    else if (in.key(KeyCode::Mouse0)) {
        auto it = pointers_.find(kMousePointer);
        if (it != pointers_.end() && it->second.position != at) pointerMove(kMousePointer, at);
    }
    if (in.keyUp(KeyCode::Mouse0)) pointerUp(kMousePointer, at);
}

void UiSystem::dispatchTouches() {
    const auto touches = InputState::of(EngineCore::current()).touches();  // handlers may read input meanwhile
    for (const Touch& t : touches) {
        int id = t.fingerId;
        if (id < 0) continue;
        bool known = pointers_.count(id) > 0;
        switch (t.phase) {
            case TouchPhase::Began: pointerDown(id, t.position); break;
            case TouchPhase::Moved:
                if (known) pointerMove(id, t.position);
                break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended:
                // Down and up within one frame is a tap.
                if (!known) pointerDown(id, t.position - t.deltaPosition);
                // Brings the drag to its final position before the up. An unknown finger that ends
                // at (110, 50) with a delta of (10, 0) goes down at (100, 50), drags by 10 and is
                // then released.
                pointerMove(id, t.position);
                pointerUp(id, t.position);
                break;
            case TouchPhase::Canceled:
                if (known) pointerUp(id, t.position, true);
                break;
        }
    }
    // Fingers that vanished without an end.
    std::vector<int> gone;
    // The ids are collected first because pointerUp erases from the map this loop is walking.
    for (auto& [id, p] : pointers_) {
        if (id < 0) continue;
        bool present = std::any_of(touches.begin(), touches.end(), [id = id](const Touch& t) { return t.fingerId == id; });
        if (!present) gone.push_back(id);
    }
    for (int id : gone) pointerUp(id, pointers_[id].position, true);
}

void UiSystem::beforeUpdate() {
    InputState& in = InputState::of(EngineCore::current());
    for (const std::string& path : in.takeClicks()) {
        GameObject* o = scene().find(path);
        if (!o) Log::error("ui: click: no object at \"" + path + "\"");
        else click(o);
    }
    dispatchMouse();
    dispatchTouches();
    // Shortcuts run before the event system, which receives the keys they used and can leave them
    // out of menu input.
    std::vector<KeyCode> taken = pressShortcuts(in);
    if (EventSystem* es = eventSystem()) es->process(in, EngineCore::current().clock().unscaledTime, taken);
}

std::vector<KeyCode> UiSystem::pressShortcuts(const InputState& in) {
    std::vector<KeyCode> taken;
    auto shortcuts = shortcuts_;  // a pressed button may open or close panels
    for (KeyShortcut* s : shortcuts) {
        // The loop walks a copy, so each shortcut is looked up in the live list before it is
        // touched: an earlier button may have removed it.
        if (std::find(shortcuts_.begin(), shortcuts_.end(), s) == shortcuts_.end() || !s->process(in)) continue;
        for (KeyCode k : s->keys)
            if (in.keyDown(k)) taken.push_back(k);
    }
    return taken;
}

void UiSystem::render() {
    Overlay& overlay = Overlay::frame();
    overlay.clear();
    float screenHeight = float(InputState::of(EngineCore::current()).screenHeight());
    forEachObject([&](GameObject* o, const Rect& r, float scale) {
        UiDraw draw{overlay, screenHeight, scale};
        // Pictures and labels first, then what controls draw over them (a slider's fill).
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) g->drawUi(draw, r);
        for (auto& c : o->components())
            if (auto* d = dynamic_cast<UiDrawable*>(c.get()); d && !dynamic_cast<Graphic*>(c.get()) && c->isActiveAndEnabled())
                d->drawUi(draw, r);
    });
    // Drawn last so that the list covers every canvas, including those with a higher sortOrder.
    if (Dropdown* open = openDropdown(); open && open->isExpanded()) {
        Canvas* canvas = ui::canvasOf(open->gameObject());
        open->drawList(UiDraw{overlay, screenHeight, canvas ? canvas->scaleFactor() : 1.0f});
    }
}

void UiSystem::sceneUnloading() {
    Overlay::frame().clear();
    // Presses in progress are dropped without an up or a click, so no handler is called during the
    // unload.
    pointers_.clear();
}

EventSystem* UiSystem::eventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

void UiSystem::addCanvas(Canvas* c) { canvases_.push_back(c); }
void UiSystem::removeCanvas(Canvas* c) { std::erase(canvases_, c); }

bool UiSystem::addEventSystem(EventSystem* e) {
    // The first event system keeps its place until it is removed; a later one is refused and told
    // so by false.
    if (!eventSystems_.empty()) return false;
    eventSystems_.push_back(e);
    return true;
}
void UiSystem::removeEventSystem(EventSystem* e) { std::erase(eventSystems_, e); }

void UiSystem::addSelectable(Selectable* s) { selectables_.push_back(s); }
void UiSystem::removeSelectable(Selectable* s) { std::erase(selectables_, s); }
void UiSystem::addShortcut(KeyShortcut* s) { shortcuts_.push_back(s); }
void UiSystem::removeShortcut(KeyShortcut* s) { std::erase(shortcuts_, s); }

void UiSystem::setOpenDropdown(Dropdown* d) {
    Dropdown* previous = openDropdown_.get();
    // The new dropdown is recorded before the old one is hidden, so openDropdown_ already names
    // the new one while hide() runs. Passing the dropdown that is already open does not close it.
    openDropdown_ = Ref<Dropdown>(d);
    if (previous && previous != d && previous->isExpanded()) previous->hide();
}

namespace ui {
const Texture& discTexture() {
    static Texture disc = [] {
        constexpr int n = 64;
        Texture t(n, n, Color(1, 1, 1, 0));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = float(x) + 0.5f - n / 2.0f, dy = float(y) + 0.5f - n / 2.0f;
                // Distance inside the circle's edge, in pixels, used as alpha to smooth the rim.
                // Pixel (0, 32) lies about 31.5 from the centre, so its alpha is about 0.5; the
                // corners come out negative and clamp to 0.
                float edge = n / 2.0f - std::sqrt(dx * dx + dy * dy);
                t.setPixel(x, y, Color(1, 1, 1, std::clamp(edge, 0.0f, 1.0f)));
            }
        return t;
    }();
    return disc;
}
}  // namespace ui

static SceneSystemType<UiSystem> registration(50);

}  // namespace sb
