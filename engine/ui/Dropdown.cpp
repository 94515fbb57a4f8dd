/*
 * Runs a list that is either closed or open with one highlighted row. show() opens it and
 * registers it with the UiSystem, and hide() undoes both; clicks and submits go through these two
 * and end a choice in setValue(). The list's geometry is not stored: listRect() derives it from
 * the control's screen rectangle, for hit testing and drawing alike.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace sb {

int Dropdown::clampValue(int v) const {
    // Index 0 names no option here, so code that reads options by value_ still has to check the
    // size.
    if (options.empty()) return 0;
    return std::clamp(v, 0, int(options.size()) - 1);
}

void Dropdown::setValue(int v) {
    v = clampValue(v);
    // Compared after clamping: with three options and value 2, setting 9 gives 2 and notifies
    // nobody.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(value_);
}

void Dropdown::setValueWithoutNotify(int v) { value_ = clampValue(v); }

// Loading stores the index unclamped; it is brought into range here, without a notification.
void Dropdown::Awake() { value_ = clampValue(value_); }

void Dropdown::OnDisable() {
    // Closing first keeps the UiSystem from holding a disabled dropdown as the open one.
    hide();
    Selectable::OnDisable();
}

void Dropdown::show() {
    if (!isInteractable() || options.empty() || expanded_) return;
    expanded_ = true;
    highlighted_ = value_;
    scene()->system<UiSystem>().setOpenDropdown(this);
}

void Dropdown::hide() {
    if (!expanded_) return;
    expanded_ = false;
    if (scene()) scene()->system<UiSystem>().setOpenDropdown(nullptr);
}

void Dropdown::setHighlightedItem(int i) {
    if (!options.empty()) highlighted_ = std::clamp(i, 0, int(options.size()) - 1);
}

float Dropdown::itemHeight() const {
    Rect r = ui::screenRectOf(gameObject());
    // At least one pixel, because itemAt() divides by it.
    return std::max(1.0f, r.size().y);
}

Rect Dropdown::listRect() const {
    if (!expanded_) return {};
    Rect r = ui::screenRectOf(gameObject());
    float h = itemHeight() * float(options.size());
    // A control at y 100 to 130 with three options gets a list from 10 to 100. At y 50 to 80 the
    // list would start at -40, so it takes 80 to 170 instead.
    Rect below{{r.min.x, r.min.y - h}, {r.max.x, r.min.y}};
    // Opens upward when the screen ends below it.
    if (below.min.y < 0) return {{r.min.x, r.max.y}, {r.max.x, r.max.y + h}};
    return below;
}

int Dropdown::itemAt(Vec2 p) const {
    Rect l = listRect();
    if (!expanded_ || !l.contains(p)) return -1;
    // Rows count down from the top: in a list from 10 to 100 with rows of 30, y 65 gives 35 / 30,
    // row 1. The bottom edge would give 3, which the clamp turns into 2.
    int i = int((l.max.y - p.y) / itemHeight());
    return std::clamp(i, 0, int(options.size()) - 1);
}

void Dropdown::OnPointerClick(const PointerEvent& e) {
    if (!isInteractable()) return;
    if (!expanded_) {
        show();
        return;
    }
    // Looked up before hide(), since itemAt() gives -1 for a closed list. A click that hits no row
    // only closes it.
    int i = itemAt(e.position);
    hide();
    if (i >= 0) setValue(i);
}

bool Dropdown::onMove(MoveDirection d) {
    if (!expanded_) return false;
    if (d == MoveDirection::Up) setHighlightedItem(highlighted_ - 1);
    else if (d == MoveDirection::Down) setHighlightedItem(highlighted_ + 1);
    // True even at either end of the list, so EventSystem::move() does not carry the selection
    // away while it is open.
    return true;
}

void Dropdown::onSubmit() {
    if (!isInteractable()) return;
    if (!expanded_) {
        show();
        return;
    }
    int i = highlighted_;
    hide();
    setValue(i);
}

bool Dropdown::onCancel() {
    if (!expanded_) return false;
    hide();
    return true;
}

void Dropdown::drawUi(const UiDraw& draw, const Rect& r) {
    float pad = 10 * draw.scale;
    float arrow = fontSize * draw.scale;
    Color c = textColor;
    if (!isInteractable()) c.a *= 0.5f;
    if (value_ >= 0 && size_t(value_) < options.size())
        ui::drawText(draw, {{r.min.x + pad, r.min.y}, {r.max.x - pad - arrow, r.max.y}}, options[size_t(value_)],
                     fontSize, c, TextAlignment::MiddleLeft, false);
    ui::drawText(draw, {{r.max.x - pad - arrow, r.min.y}, {r.max.x - pad, r.max.y}}, expanded_ ? "\u25B2" : "\u25BC",
                 fontSize * 0.7f, c, TextAlignment::MiddleCenter, false);
    Selectable::drawUi(draw, r);
}

void Dropdown::drawList(const UiDraw& draw) {
    if (!expanded_) return;
    Rect l = listRect();
    draw.quad(l, listColor);
    float h = itemHeight(), pad = 10 * draw.scale;
    for (size_t i = 0; i < options.size(); ++i) {
        // Must stay in step with itemAt(): row 0 is at the top, where y is largest.
        Rect item{{l.min.x, l.max.y - h * float(i + 1)}, {l.max.x, l.max.y - h * float(i)}};
        if (int(i) == highlighted_) draw.quad(item, itemHighlightColor);
        ui::drawText(draw, {{item.min.x + pad, item.min.y}, {item.max.x - pad, item.max.y}}, options[i], fontSize,
                     textColor, TextAlignment::MiddleLeft, false);
    }
}

void Dropdown::describe(TypeBuilder<Dropdown>& t) {
    t.field("options", &Dropdown::options);
    t.property("value", &Dropdown::value, &Dropdown::setValueFromFile).tooltip("the index of the chosen option");
    t.field("fontSize", &Dropdown::fontSize).range(4, 256);
    t.field("textColor", &Dropdown::textColor);
    t.field("listColor", &Dropdown::listColor);
    t.field("itemHighlightColor", &Dropdown::itemHighlightColor);
    t.field("onValueChanged", &Dropdown::onValueChanged).tooltip("called with the chosen option's index");
    t.stateFn("expanded", [](const Dropdown& d) { return d.isExpanded(); });
    t.method("SetValue", &Dropdown::setValue);
    t.require("Image");
}

static ComponentType<Dropdown> registration("Dropdown", "Selectable");

}  // namespace sb
