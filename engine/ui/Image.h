#pragma once
#include "engine/data/FieldTraits.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace sb {

// A picture stretched over the object's rectangle, tinted by color; without a picture, a plain
// rectangle of that colour (a panel).
class Image : public Graphic {
public:
    Asset<Texture> sprite;

    void drawUi(const UiDraw& draw, const Rect& screen) override;
    static void describe(TypeBuilder<Image>& t);
};

}  // namespace sb
