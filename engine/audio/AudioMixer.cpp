/*
 * Turns mixer JSON into a list of named decibel values and sends "MasterVolume" to the sound
 * device as a linear gain. parse() only builds the object; the asset loader at the end applies it,
 * and setFloat() applies it again when the master value changes. Other parameters are just stored
 * and read back.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Files.h"
#include "engine/data/Assets.h"
#include "engine/data/Json.h"

namespace sb {

std::shared_ptr<AudioMixer> AudioMixer::parse(const std::string& text, const std::string& fileLabel, std::string& error) {
    std::string prefix = fileLabel.empty() ? std::string() : fileLabel + ": ";
    Json j;
    try {
        j = parseJson(text);
    } catch (const std::exception& e) {
        error = prefix + "not valid JSON: " + e.what();
        return nullptr;
    }
    if (!j.is_object()) {
        error = prefix + "expected an object with \"parameters\", got " + jsonKindName(j);
        return nullptr;
    }
    // An empty object is accepted and gives a mixer that exposes nothing, so setFloat() returns
    // false for every name.
    auto mixer = std::make_shared<AudioMixer>();
    for (auto& [key, value] : j.items()) {
        if (key != "parameters") {
            error = prefix + "unknown key \"" + key + "\"";
            return nullptr;
        }
        if (!value.is_object()) {
            error = prefix + "\"parameters\": expected an object of names and decibels, got " + jsonKindName(value);
            return nullptr;
        }
        for (auto& [name, dB] : value.items()) {
            if (!dB.is_number()) {
                error = prefix + "parameter \"" + name + "\": expected a number of decibels, got " + jsonKindName(dB);
                return nullptr;
            }
            double v = dB.get<double>();
            // Tested as a double before narrowing: 1e39 is finite here but lies beyond the largest
            // float, about 3.4e38.
            if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
                error = prefix + "parameter \"" + name + "\": " + dB.dump() + " dB is out of range";
                return nullptr;
            }
            mixer->parameters_.emplace_back(name, float(v));
        }
    }
    return mixer;
}

// Changes existing parameters only; an unknown name is never added.
bool AudioMixer::setFloat(const std::string& name, float decibels) {
    if (!std::isfinite(decibels)) return false;
    for (auto& [n, v] : parameters_)
        if (n == name) {
            v = decibels;
            if (name == kMasterVolume) apply();
            return true;
        }
    return false;
}

// On false, `decibels` keeps the caller's value.
bool AudioMixer::getFloat(const std::string& name, float& decibels) const {
    for (auto& [n, v] : parameters_)
        if (n == name) {
            decibels = v;
            return true;
        }
    return false;
}

// 0 dB gives 1, -20 dB gives 0.1 and -80 dB gives 0.0001.
float AudioMixer::decibelsToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

float AudioMixer::volumeToDecibels(float volume) {
    // NaN counts as silence rather than poisoning the mix.
    float v = std::isnan(volume) ? 0.0001f : std::clamp(volume, 0.0001f, 1.0f);
    // A volume of 0.5 gives about -6 dB, and 0 gives -80 dB. Without the lower clamp, 0 would give
    // minus infinity, which setFloat() refuses.
    return 20.0f * std::log10(v);
}

// A mixer without "MasterVolume" leaves the device's gain as it was. With several mixers, the one
// applied last decides.
void AudioMixer::apply() const {
    float dB = 0;
    if (!getFloat(kMasterVolume, dB)) return;
    if (AudioDevice* device = AudioDevice::current()) device->setMasterGain(decibelsToGain(dB));
}

static AssetLoaderRegistration<AudioMixer> mixerLoader([](const std::string& fullPath, std::string& error)
                                                           -> std::shared_ptr<Resource> {
    std::string text;
    // read() hands back its error text, and an empty one means success.
    if (error = files::read(fullPath, text); !error.empty()) return nullptr;
    // The asset cache names the file in front of the message.
    auto mixer = AudioMixer::parse(text, "", error);
    // Text that does not parse gives null, so a failed load does not touch the current gain.
    if (mixer) mixer->apply();
    return mixer;
});

}  // namespace sb
