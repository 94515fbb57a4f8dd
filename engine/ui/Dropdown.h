#pragma once
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace sb {

// A choice of one option. Its object shows the chosen option; a click (or Enter / pad A) opens
// the list below it, drawn over everything, where a click, or up/down and Enter, chooses. A click
// outside an open list closes it. Setting the value notifies onValueChanged when it changes;
// setValueWithoutNotify does not.
class Dropdown : public Selectable, public PointerClickHandler {
public:
    std::vector<std::string> options;
    float fontSize = 20;
    Color textColor{0.1f, 0.1f, 0.1f, 1};
    Color listColor = Color::white();
    Color itemHighlightColor{0.78f, 0.84f, 1, 1};
    UiEvent<int> onValueChanged;

    int value() const { return value_; }
    void setValue(int v);
    void setValueWithoutNotify(int v);

    bool isExpanded() const { return expanded_; }
    void show();
    void hide();
    // The option under a screen point of the open list, or -1.
    int itemAt(Vec2 screenPoint) const;
    // The open list's rectangle in screen pixels (empty when closed).
    Rect listRect() const;
    int highlightedItem() const { return highlighted_; }
    void setHighlightedItem(int i);

    void Awake() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEvent& e) override;
    bool onMove(MoveDirection d) override;
    void onSubmit() override;
    bool onCancel() override;
    void drawUi(const UiDraw& draw, const Rect& screen) override;
    // The open list, drawn after every canvas.
    void drawList(const UiDraw& draw);
    static void describe(TypeBuilder<Dropdown>& t);

private:
    int clampValue(int v) const;
    void setValueFromFile(int v) { value_ = v; }
    float itemHeight() const;

    int value_ = 0;
    bool expanded_ = false;
    int highlighted_ = 0;
};

}  // namespace sb
