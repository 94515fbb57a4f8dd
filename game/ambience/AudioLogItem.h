#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/locale/LocalizedString.h"

namespace sb {
class AudioSource;
}

namespace game {

// A recorder in the level: the inspect input plays its voice from where it stands, with its
// subtitle in the scene's subtitle display, and stops it again; otherwise it stops by itself
// once the clip's length has passed (in scaled time, so a pause holds it).
class AudioLogItem : public sb::Script {
public:
    sb::Asset<sb::AudioClip> voiceClip;
    sb::LocalizedString subtitleKey;

    void Start() override;

    // Plays a stopped log, stops a playing one.
    void Interact();

    static void describe(sb::TypeBuilder<AudioLogItem>& t);

private:
    void PlayLog();
    void StopLog();

    sb::Ref<sb::AudioSource> audioSource;
    bool isPlaying = false;
};

}  // namespace game
