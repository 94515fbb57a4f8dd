#pragma once
#include "engine/core/Component.h"
#include "engine/locale/LocalizedString.h"
#include "engine/render/Texture.h"

namespace game {

// A letter in the level: the picture the inspector shows and, optionally, its text in the string
// tables. It does nothing by itself; the inspector reads it.
class InspectableItem : public sb::Script {
public:
    sb::Asset<sb::Texture> noteImage;
    sb::LocalizedString noteText;

    static void describe(sb::TypeBuilder<InspectableItem>& t);
};

}  // namespace game
