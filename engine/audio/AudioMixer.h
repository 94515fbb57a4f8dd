#pragma once
// The mixer: a small JSON asset under content/ listing exposed parameters with their defaults in
// decibels, e.g. content/audio/Main.mixer.json:
//
//   { "parameters": { "MasterVolume": 0 } }
//
// "MasterVolume" drives the master gain of the sound device (10^(dB/20)); the mixer is applied
// when it loads and on every change. Like every asset it outlives the scenes that use it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/FieldTraits.h"

namespace sb {

class AudioMixer : public Resource {
public:
    static constexpr const char* kMasterVolume = "MasterVolume";

    // Reads mixer text; returns null and an error naming the file (fileLabel) and the field.
    static std::shared_ptr<AudioMixer> parse(const std::string& text, const std::string& fileLabel,
                                             std::string& error);

    // Sets an exposed parameter in decibels. Returns false (and changes nothing) for a name the
    // mixer does not expose or a value that is not a number.
    bool setFloat(const std::string& name, float decibels);
    // The parameter's current value; false when the mixer does not expose it.
    bool getFloat(const std::string& name, float& decibels) const;
    const std::vector<std::pair<std::string, float>>& parameters() const { return parameters_; }

    static float decibelsToGain(float decibels);
    // A linear volume as decibels, with the volume clamped to 0.0001..1 (so -80..0 dB).
    static float volumeToDecibels(float volume);

    // Pushes the parameters that drive the device (the master gain) to the running engine.
    void apply() const;

private:
    std::vector<std::pair<std::string, float>> parameters_;
};

}  // namespace sb
