#pragma once
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "engine/render/PostProcess.h"

namespace game {

// Puts the stored brightness and volume into a level when it starts.
class ApplyGameSettings : public sb::Script {
public:
    sb::Ref<sb::PostProcessVolume> globalVolume;
    sb::Asset<sb::AudioMixer> mainMixer;

    void Start() override;

    static void describe(sb::TypeBuilder<ApplyGameSettings>& t);
};

}  // namespace game
