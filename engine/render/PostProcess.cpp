/*
 * Reads post-processing profiles from JSON, gives volumes their own editable copies and works out
 * the settings for a scene. PostProcessProfile::read is handed to the asset loader and turns any
 * LoadError into a returned message. A volume applies its shared profile until profile() is first
 * called, and its own copy from then on. resolvePostProcess walks the scene's listed volumes in
 * order and lets later ones override earlier ones, setting by setting.
 */
#include "engine/render/PostProcess.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/data/Assets.h"
#include "engine/render/RenderScene.h"

namespace sb {

static ComponentType<PostProcessVolume> registration("PostProcessVolume");

void PostProcessVolume::describe(TypeBuilder<PostProcessVolume>& t) {
    t.field("sharedProfile", &PostProcessVolume::sharedProfile)
        .tooltip("A profile under content/ (vignette, colour adjustments)");
}

Vignette& PostProcessProfile::addVignette() {
    // A setting that is there already keeps its values; only a missing one is created, with
    // defaults.
    if (!vignette_) vignette_.emplace();
    return *vignette_;
}

ColorAdjustments& PostProcessProfile::addColorAdjustments() {
    if (!colorAdjustments_) colorAdjustments_.emplace();
    return *colorAdjustments_;
}

std::shared_ptr<PostProcessProfile> PostProcessProfile::copy() const {
    auto p = std::make_shared<PostProcessProfile>();
    // The settings are held by value, so changes to the copy do not reach the profile it came
    // from.
    p->vignette_ = vignette_;
    p->colorAdjustments_ = colorAdjustments_;
    p->path = path;
    return p;
}

namespace {
// A reader for one profile file: field errors name the setting and the field.
class ProfileContext : public ReadContext {
public:
    GameObject* findObject(const std::string&) override { return nullptr; }
    std::shared_ptr<Resource> loadAsset(const std::type_info&, const std::string& p) override {
        fail("a profile holds no assets (\"" + p + "\")");
    }
};

template <class F>
void readFields(const Json& j, const std::string& setting, ProfileContext& ctx, F&& each) {
    // The setting's name stands in for the file name, so an error raised while a field is read
    // says which setting it belongs to.
    ctx.file = setting;
    ctx.field.clear();
    if (!j.is_object()) ctx.fail("expected an object, got " + jsonKindName(j));
    for (auto& [key, value] : j.items()) {
        ctx.field = key;
        // The callback returns false for a key it does not know; bad values are reported through
        // ctx instead.
        if (!each(key, value)) ctx.fail("unknown field");
    }
    ctx.field.clear();
}
}  // namespace

std::string PostProcessProfile::read(const Json& j, PostProcessProfile& out) {
    ProfileContext ctx;
    try {
        if (!j.is_object()) ctx.fail("a profile must be a JSON object");
        // Everything is read into a local profile and assigned at the end, so an error half way
        // leaves out as it was.
        PostProcessProfile p;
        for (auto& [key, value] : j.items()) {
            if (key == "vignette") {
                Vignette& v = p.addVignette();
                readFields(value, key, ctx, [&](const std::string& k, const Json& f) {
                    if (k == "intensity") {
                        FieldTraits<float>::read(v.intensity, f, ctx);
                        if (v.intensity < 0 || v.intensity > 1) ctx.fail("must be within 0..1");
                    } else if (k == "color") {
                        FieldTraits<Color>::read(v.color, f, ctx);
                    } else {
                        return false;
                    }
                    return true;
                });
            } else if (key == "colorAdjustments") {
                ColorAdjustments& c = p.addColorAdjustments();
                readFields(value, key, ctx, [&](const std::string& k, const Json& f) {
                    if (k != "postExposure") return false;
                    FieldTraits<float>::read(c.postExposure, f, ctx);
                    return true;
                });
            } else {
                // The fault lies with the profile as a whole, so the name of a setting read before
                // must not appear in the message.
                ctx.file.clear();
                ctx.fail("unknown setting \"" + key + "\" (vignette, colorAdjustments)");
            }
        }
        out = p;
    } catch (const LoadError& e) {
        std::string message = e.what();
        // The context has no file name; drop the leading ": " it leaves.
        return message.rfind(": ", 0) == 0 ? message.substr(2) : message;
    }
    return {};
}

static JsonAssetLoader<PostProcessProfile> profileLoader(&PostProcessProfile::read);

PostProcessProfile* PostProcessVolume::profile() {
    // The copy is made once; giving the volume another sharedProfile afterwards does not change
    // what it applies.
    if (!own_) own_ = sharedProfile ? sharedProfile->copy() : std::make_shared<PostProcessProfile>();
    return own_.get();
}

void PostProcessVolume::OnEnable() { RenderScene::add(renderSceneOf(*this).volumes_, this); }
void PostProcessVolume::OnDisable() { RenderScene::remove(renderSceneOf(*this).volumes_, this); }

PostProcessSettings resolvePostProcess(const RenderScene& scene) {
    PostProcessSettings s;
    for (const PostProcessVolume* v : scene.volumes()) {
        const PostProcessProfile* p = v->activeProfile();
        if (!p) continue;
        // Intensity and colour are taken together and never blended: after volumes of 0.3 and 0.6
        // the result is 0.6, and a later profile without a vignette leaves that alone.
        if (const Vignette* vig = p->vignette()) {
            s.vignetteIntensity = std::clamp(vig->intensity, 0.0f, 1.0f);
            s.vignetteColor = vig->color;
        }
        // Stops become a factor: 1 gives 2, -1 gives 0.5. The clamp keeps the power finite, at
        // most 2^30.
        if (const ColorAdjustments* c = p->colorAdjustments()) s.exposure = std::exp2(std::clamp(c->postExposure, -30.0f, 30.0f));
    }
    // A NaN passes through the clamp and the power unchanged, so it is caught here and the
    // exposure left neutral.
    if (!std::isfinite(s.exposure)) s.exposure = 1;
    return s;
}

}  // namespace sb
