/*
 * Places children in grid cells by counting. ui::childRect asks the parent's GridLayout for the
 * child's index among the siblings that take cells, and cellRect turns that index into a rectangle
 * by arithmetic. No index is stored, so hiding a sibling shifts the later ones at the next query.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace sb {

namespace {
bool takesCell(const GameObject* o) {
    return o->activeSelf() && !o->isDestroyPending() && o->getComponent<RectTransform>();
}
}  // namespace

int GridLayout::cellIndexOf(const GameObject* child) const {
    if (!takesCell(child)) return -1;
    int index = 0;
    for (Transform* t : transform()->children()) {
        if (t->gameObject() == child) return index;
        if (takesCell(t->gameObject())) ++index;
    }
    return -1;
}

Rect GridLayout::cellRect(const Rect& grid, int index) const {
    // The lower limits keep step at 1 or more, so the division below cannot be by zero.
    Vec2 cell = glm::max(cellSize, Vec2(1));
    Vec2 step = cell + glm::max(spacing, Vec2(0));
    // A row of n cells has n - 1 gaps, so one gap is added to the width first: 320 wide with cells
    // of 100 and gaps of 10 gives 330 / 110 = 3 columns. The small term keeps rounding error from
    // losing a column on an exact fit.
    int columns = std::max(1, int(std::floor((grid.size().x + step.x - cell.x) / step.x + 1e-4f)));
    int column = index % columns, row = index / columns;
    Vec2 min{grid.min.x + float(column) * step.x, grid.max.y - float(row) * step.y - cell.y};
    return {min, min + cell};
}

void GridLayout::describe(TypeBuilder<GridLayout>& t) {
    t.field("cellSize", &GridLayout::cellSize).tooltip("each child's size, in canvas units");
    t.field("spacing", &GridLayout::spacing).tooltip("gaps between columns and between rows");
}

static ComponentType<GridLayout> registration("GridLayout");

namespace ui {

Rect childRect(const GameObject* child, const Rect& parent) {
    if (Transform* p = child->transform()->parent()) {
        if (auto* grid = p->gameObject()->getComponent<GridLayout>()) {
            int index = grid->cellIndexOf(child);
            if (index >= 0) return grid->cellRect(parent, index);
        }
    }
    auto* rt = child->getComponent<RectTransform>();
    return rt ? rt->rectIn(parent) : parent;
}

}  // namespace ui

}  // namespace sb
