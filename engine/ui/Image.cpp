/*
 * Draws the sprite over the object's whole rectangle in the colour from drawnColor; a null texture
 * gives the plain panel.
 */
#include "engine/ui/Image.h"

#include "engine/data/TypeRegistry.h"

namespace sb {

void Image::drawUi(const UiDraw& draw, const Rect& screen) { draw.quad(screen, drawnColor(), sprite.get()); }

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite).tooltip("the picture; none draws a plain rectangle");
    t.require("RectTransform");
}

static ComponentType<Image> registration("Image", "Graphic");

}  // namespace sb
