#pragma once
// Plays an animation controller on the object's children: keeps its parameters, runs the state
// machine and writes the local poses at frame step 7, in scaled time. Switched off (or with its
// object inactive) it writes nothing, so the pose stays where it was; switched on again it goes
// on from the state and time it had. Works the same with and without a display.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/AnimatorController.h"

namespace sb {

class Animator : public Behaviour {
public:
    Asset<AnimatorController> controller;
    float speed = 1;

    // Parameters by name. An unknown name (or a bool set as a trigger, or the other way round)
    // is reported once in the log and changes nothing.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;  // also whether a trigger is set
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    // The state playing now ("" without a controller), and its time in seconds.
    std::string currentState() const;
    float stateTime() const { return time_; }
    bool isInTransition() const { return fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_ - 1e-5f; }

    // One step of `dt` seconds: transitions, time, pose (the animation system calls it).
    void advance(float dt);

    void OnEnable() override;
    void OnDisable() override;
    static void describe(TypeBuilder<Animator>& t);

private:
    struct Channel {
        Ref<Transform> target;
        AnimProperty property = AnimProperty::Position;
        Vec3 rest{0}, value{0}, from{0};
        Quat restRotation{1, 0, 0, 0}, rotation{1, 0, 0, 0}, fromRotation{1, 0, 0, 0};
    };
    bool prepareParameters() const;
    int parameter(const std::string& name, bool trigger) const;
    void bind();
    void enterState(int state, float fade);
    void evaluate();
    void write();
    float normalizedTime() const;
    void report(const std::string& message) const;

    mutable const AnimatorController* parametersFor_ = nullptr;
    mutable std::vector<char> values_;
    mutable std::set<std::string> reported_;
    const AnimatorController* boundTo_ = nullptr;
    std::vector<Channel> channels_;
    std::vector<std::vector<int>> trackChannels_;  // per clip, per track
    int state_ = 0;
    float time_ = 0;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
};

// Frame step 7 for every enabled animator, after navigation.
class AnimationSystem : public SceneSystem {
public:
    void afterUpdate(float dt) override;
    std::vector<Animator*> animators;
};

}  // namespace sb
