#pragma once
// The scene's UI: lays out every canvas, sends pointer events (the mouse while the pointer is
// not locked, every touch, scripted clicks) and menu input at frame step 5, and fills the
// overlay at frame step 8. Layout and hit-testing are plain computation and need no renderer.
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace sb {

class Canvas;
class Dropdown;
class EventSystem;
class Graphic;
class InputState;
class KeyShortcut;
class Selectable;
class Texture;

class UiSystem : public SceneSystem {
public:
    void beforeUpdate() override;
    void render() override;
    void sceneUnloading() override;

    // The topmost active raycast target under a screen point (pixels from the bottom-left), or
    // null. An open dropdown's list lies over everything.
    GameObject* raycast(Vec2 screenPoint) const;
    // Visits every active object under the enabled canvases in drawing order with its rectangle in
    // screen pixels.
    void forEachObject(const std::function<void(GameObject*, const Rect&, float scale)>& visit) const;

    // A click as a player would make it on the object: down, up and click.
    void click(GameObject* object);
    // Pointer input as the devices give it (also used by tests).
    void pointerDown(int pointerId, Vec2 position);
    void pointerMove(int pointerId, Vec2 position);
    void pointerUp(int pointerId, Vec2 position, bool cancelled = false);

    EventSystem* eventSystem() const;
    Selectable* hovered() const { return hovered_.get(); }
    Dropdown* openDropdown() const { return openDropdown_.get(); }

    // Registration by the components, in OnEnable / OnDisable.
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    bool addEventSystem(EventSystem* e);
    void removeEventSystem(EventSystem* e);
    void addSelectable(Selectable* s);
    void removeSelectable(Selectable* s);
    const std::vector<Selectable*>& selectables() const { return selectables_; }
    void addShortcut(KeyShortcut* s);
    void removeShortcut(KeyShortcut* s);
    void setOpenDropdown(Dropdown* d);

private:
    struct Pointer {
        Vec2 position{0}, pressPosition{0};
        Ref<GameObject> up, click, drag;
    };
    void pointerDownOn(int pointerId, Vec2 position, GameObject* hit);
    void dispatchMouse();
    void dispatchTouches();
    // Presses the buttons whose shortcut keys went down; returns the keys they used.
    std::vector<KeyCode> pressShortcuts(const InputState& in);
    std::vector<Canvas*> sortedCanvases() const;

    std::vector<Canvas*> canvases_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<Selectable*> selectables_;
    std::vector<KeyShortcut*> shortcuts_;
    std::map<int, Pointer> pointers_;
    Ref<Selectable> hovered_;
    Ref<Dropdown> openDropdown_;
};

namespace ui {
// A white disc with a soft edge (the stick's knob).
const Texture& discTexture();
}  // namespace ui

}  // namespace sb
