/*
 * Registers each listener with its scene's AudioSystem while it is enabled and removes it again
 * when disabled.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

static ComponentType<AudioListener> registration("AudioListener");

void AudioListener::OnEnable() { scene()->system<AudioSystem>().add(this); }

void AudioListener::OnDisable() { scene()->system<AudioSystem>().remove(this); }

}  // namespace sb
