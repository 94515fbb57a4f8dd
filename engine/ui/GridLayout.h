#pragma once
// Lays the children of a UI object out in cells, left to right and then down from the top-left
// corner, as many to a row as fit its width. Every active child with a RectTransform takes the
// next cell, whatever its own anchors and offsets say; other children fill the object as usual.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace sb {

class GridLayout : public Component {
public:
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};

    // The place of a child among the children that take cells, or -1.
    int cellIndexOf(const GameObject* child) const;
    // Cell `index` of a grid occupying `grid` (canvas units, y up).
    Rect cellRect(const Rect& grid, int index) const;

    static void describe(TypeBuilder<GridLayout>& t);
};

namespace ui {
// A child's rectangle inside its parent's: its cell when the parent lays out a grid, else what
// its RectTransform says, else the parent's own.
Rect childRect(const GameObject* child, const Rect& parent);
}  // namespace ui

}  // namespace sb
