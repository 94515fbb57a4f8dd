/*
 * Interact toggles between PlayLog and StopLog on the isPlaying flag, not on what the source is
 * really doing. PlayLog starts the voice, shows the subtitle and schedules StopLog, so a stop by
 * hand and the timed stop run the same code.
 */
#include "game/ambience/AudioLogItem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "game/ambience/SubtitleUIManager.h"

using namespace sb;

namespace game {

void AudioLogItem::describe(TypeBuilder<AudioLogItem>& t) {
    t.require("AudioSource");
    t.heading("Dados do Gravador");
    t.field("voiceClip", &AudioLogItem::voiceClip);
    t.field("subtitleKey", &AudioLogItem::subtitleKey);
    t.state("audioSource", &AudioLogItem::audioSource);
    t.state("isPlaying", &AudioLogItem::isPlaying);
    t.method("Interact", &AudioLogItem::Interact);
}

static ComponentType<AudioLogItem> registration("AudioLogItem");

void AudioLogItem::Start() {
    audioSource = getComponent<AudioSource>();
    if (!audioSource) return;
    audioSource->spatialBlend = 1;
    audioSource->playOnStart = false;
}

void AudioLogItem::Interact() {
    Log::info("1. Interact chamado no Gravador.");
    if (isPlaying) StopLog();
    else PlayLog();
}

void AudioLogItem::PlayLog() {
    // Tested before anything changes, because the clip's length is read below. isPlaying stays
    // false, so the next Interact tries to play again.
    if (!voiceClip) {
        Log::error("ERRO: O AudioClip está vazio no Inspector!");
        return;
    }
    Log::info("2. Tentando tocar áudio...");
    if (audioSource) {
        audioSource->clip = voiceClip;
        audioSource->play();
    }
    isPlaying = true;
    if (SubtitleUIManager::Instance) {
        Log::info("3. Gerenciador de Legenda encontrado. Enviando texto...");
        SubtitleUIManager::Instance->ShowSubtitle(subtitleKey);
    } else {
        Log::error("ERRO CRÍTICO: SubtitleUIManager.Instance é NULL! O script não está na cena ou está desligado.");
    }
    // Timed by the clip's length from now, not by the end of playback.
    invoke("StopLog", voiceClip->length(), [this] { StopLog(); });
}

void AudioLogItem::StopLog() {
    // Drops the timer of a log stopped by hand. Without this, a 10-second log stopped at 3 s and
    // restarted at 5 s would be cut off at 10 s, halfway through.
    cancelInvoke("StopLog");
    if (audioSource) audioSource->stop();
    isPlaying = false;
    if (SubtitleUIManager::Instance) SubtitleUIManager::Instance->HideSubtitle();
}

}  // namespace game
