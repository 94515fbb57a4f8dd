#pragma once
// The scene's drawable things: cameras, lights, mesh renderers, particle systems and
// post-processing volumes register here while they are active and enabled, and the scene's
// look (ambient light, fog, background) is read from the scene file's settings. Particles move
// here at frame step 7, with or without a renderer.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/data/Json.h"

namespace sb {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class PostProcessVolume;

enum class FogMode { None, Linear, Exponential };

struct Environment {
    Color ambient{0.2f, 0.2f, 0.2f, 1};
    Color background{0, 0, 0, 1};
    FogMode fog = FogMode::None;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.05f;        // exponential: 1 - exp(-(density * distance)^2)
    float fogStart = 0, fogEnd = 100;  // linear
    std::string keyLight;  // the scene path of the light that always casts shadows, if any
};

class RenderScene : public SceneSystem {
public:
    const Environment& environment() const { return environment_; }
    Environment& environment() { return environment_; }

    // The camera that draws the 3D view: of the enabled cameras, the one of highest depth; of
    // equal depths, the one enabled last. Null when there is none.
    Camera* viewCamera() const;
    // The light the scene chose to shadow whatever else the shadow budget allows; null if none.
    const Light* keyLight() const { return keyLight_.get(); }

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<PostProcessVolume*>& volumes() const { return volumes_; }

    template <class T>
    static void add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    template <class T>
    static void remove(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + long(i));
                return;
            }
    }

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<ParticleSystem*> particles_;
    std::vector<PostProcessVolume*> volumes_;

    void sceneLoaded() override;
    void afterUpdate(float dt) override;

    // Reads the "ambientLight", "background", "fog" and "keyLight" settings; returns an error
    // naming the setting, empty on success (the defaults stay for what is wrong).
    static std::string readEnvironment(const Json& settings, Environment& out);

private:
    Environment environment_;
    Ref<Light> keyLight_;
};

// The scene's render lists, for components registering from OnEnable/OnDisable.
RenderScene& renderSceneOf(const Component& c);

}  // namespace sb
