#pragma once
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace game {

// A pick-up in the level: collected into the inventory by the interaction probe.
class CollectableItem : public sb::Script {
public:
    std::string itemName = "Nome do Item";
    sb::Asset<sb::Texture> itemIcon;

    sb::Asset<sb::AudioClip> collectSound;
    float volume = 1;

    void Collect();

    static void describe(sb::TypeBuilder<CollectableItem>& t);
};

}  // namespace game
