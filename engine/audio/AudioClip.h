#pragma once
// A sound in memory: 16-bit samples, mono or stereo (interleaved). Loaded from WAV (PCM, 8 or
// 16 bits) or OGG Vorbis under content/, or made in code. Decoding does not need a sound device:
// the silent mode still needs every clip's length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldTraits.h"

namespace sb {

class AudioClip : public Resource {
public:
    AudioClip() = default;
    // `samples` holds frames x channels values; channels is 1 or 2.
    AudioClip(int frequency, int channels, std::vector<int16_t> samples);

    // Seconds at pitch 1.
    float length() const { return frequency_ > 0 ? float(double(frames()) / frequency_) : 0.0f; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one value per channel each).
    size_t frames() const { return channels_ > 0 ? samples_.size() / size_t(channels_) : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }
    // A display name for messages: the asset path, or "(clip made in code)".
    std::string name() const;

    // Decodes WAV or OGG bytes, told apart by their header. Returns null and an error line when
    // the data is not a clip this engine plays.
    static std::shared_ptr<AudioClip> decode(const std::vector<uint8_t>& bytes, std::string& error);
    static std::shared_ptr<AudioClip> decodeWav(const std::vector<uint8_t>& bytes, std::string& error);
    static std::shared_ptr<AudioClip> decodeOgg(const std::vector<uint8_t>& bytes, std::string& error);

private:
    int frequency_ = 0;
    int channels_ = 0;
    std::vector<int16_t> samples_;
};

}  // namespace sb
