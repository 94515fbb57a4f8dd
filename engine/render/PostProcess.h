#pragma once
// Post-processing: a volume applies a profile of optional settings to the whole view, every
// frame. A profile is a JSON asset under content/ (for example content/profiles/Level.json):
//
//   { "vignette": { "intensity": 0.3, "color": [0, 0, 0, 1] },
//     "colorAdjustments": { "postExposure": 0.5 } }
//
// Volumes share their profile asset; profile() gives the volume its own copy, made on first
// use, so changing it leaves the asset (and every other volume using it) alone.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Json.h"
#include "engine/data/TypeRegistry.h"

namespace sb {

// Darkens (or tints) the edges of the view toward `color`; 0 is none, 1 the strongest.
struct Vignette {
    float intensity = 0;
    Color color = Color::black();
};

// Exposure in stops: the image is multiplied by 2 to the power of `postExposure`.
struct ColorAdjustments {
    float postExposure = 0;
};

class PostProcessProfile : public Resource {
public:
    // Null when the profile has no such setting.
    Vignette* vignette() { return vignette_ ? &*vignette_ : nullptr; }
    const Vignette* vignette() const { return vignette_ ? &*vignette_ : nullptr; }
    ColorAdjustments* colorAdjustments() { return colorAdjustments_ ? &*colorAdjustments_ : nullptr; }
    const ColorAdjustments* colorAdjustments() const { return colorAdjustments_ ? &*colorAdjustments_ : nullptr; }
    Vignette& addVignette();
    ColorAdjustments& addColorAdjustments();

    std::shared_ptr<PostProcessProfile> copy() const;

    // Reads a profile file's JSON; returns an error naming the setting and field, empty on success.
    static std::string read(const Json& j, PostProcessProfile& out);

private:
    std::optional<Vignette> vignette_;
    std::optional<ColorAdjustments> colorAdjustments_;
};

class PostProcessVolume : public Behaviour {
public:
    Asset<PostProcessProfile> sharedProfile;

    // The volume's own copy of its profile, made from sharedProfile on first use (an empty
    // profile when there is none). Never null.
    PostProcessProfile* profile();
    bool hasOwnProfile() const { return own_ != nullptr; }
    // What the volume applies: its own copy once made, else the shared profile; may be null.
    const PostProcessProfile* activeProfile() const { return own_ ? own_.get() : sharedProfile.get(); }

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<PostProcessVolume>& t);

private:
    std::shared_ptr<PostProcessProfile> own_;
};

// What the enabled volumes of a scene add up to for one frame: each setting comes from the last
// enabled volume whose profile holds it.
struct PostProcessSettings {
    float exposure = 1;  // the factor, 2^postExposure
    float vignetteIntensity = 0;
    Color vignetteColor = Color::black();
};
class RenderScene;
PostProcessSettings resolvePostProcess(const RenderScene& scene);

}  // namespace sb
