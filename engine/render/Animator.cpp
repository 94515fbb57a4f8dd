/*
 * Runs a controller's state machine for one object and writes the resulting pose to its
 * transforms. OnEnable() and OnDisable() keep the system's list of animators, and the system calls
 * advance() on each one every frame. advance() binds to the controller when it is new, fires at
 * most one transition, moves the time on, then calls evaluate() to compute the pose and write() to
 * apply it. Parameter values are kept apart from the binding, so they can be set before the first
 * advance(). The channels link the two halves: each holds the rest, current and fade-start pose of
 * one property of one transform.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace sb {

static ComponentType<Animator> registration("Animator");
static SceneSystemType<AnimationSystem> systemRegistration(300);

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller).tooltip("An animation controller under content/");
    t.field("speed", &Animator::speed);
    t.method("SetTrigger", &Animator::setTrigger);
    t.method("ResetTrigger", &Animator::resetTrigger);
    t.stateFn("state", [](const Animator& a) { return a.currentState(); });
}

void AnimationSystem::afterUpdate(float dt) {
    // A copy, because OnEnable() and OnDisable() change the list and would invalidate the loop if
    // a call led to them.
    std::vector<Animator*> list = animators;
    for (Animator* a : list) a->advance(dt);
}

void Animator::OnEnable() { scene()->system<AnimationSystem>().animators.push_back(this); }

void Animator::OnDisable() {
    auto& list = scene()->system<AnimationSystem>().animators;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) {
            list.erase(list.begin() + long(i));
            break;
        }
}

void Animator::report(const std::string& message) const {
    // The full text is the key, and the set belongs to this animator, so another object with the
    // same fault still logs its own line.
    if (!reported_.insert(message).second) return;
    Log::error("Animator on '" + gameObject()->path() + "': " + message);
}

bool Animator::prepareParameters() const {
    const AnimatorController* c = controller.get();
    if (!c) return false;
    // Values go back to their defaults only when the controller itself changes. Both setters and
    // advance() come through here, so whichever runs first sizes values_ to match the parameters.
    if (parametersFor_ != c) {
        parametersFor_ = c;
        values_.assign(c->parameters.size(), 0);
        for (size_t i = 0; i < c->parameters.size(); ++i) values_[i] = c->parameters[i].defaultValue;
    }
    return true;
}

// Returns an index valid in both controller->parameters and values_, or -1 after reporting why the
// name cannot be used.
int Animator::parameter(const std::string& name, bool trigger) const {
    if (!prepareParameters()) return -1;
    int i = controller->parameterIndex(name);
    if (i < 0) {
        report("no parameter \"" + name + "\" in " + controller->path);
        return -1;
    }
    if (controller->parameters[size_t(i)].trigger != trigger) {
        report("\"" + name + "\" is a " + (trigger ? "bool" : "trigger") + ", not a " + (trigger ? "trigger" : "bool"));
        return -1;
    }
    return i;
}

void Animator::setBool(const std::string& name, bool value) {
    if (int i = parameter(name, false); i >= 0) values_[size_t(i)] = value;
}

// Unlike the setters, an unknown name is not reported here and just reads as false.
bool Animator::getBool(const std::string& name) const {
    if (!prepareParameters()) return false;
    int i = controller->parameterIndex(name);
    return i >= 0 && values_[size_t(i)];
}

// The trigger stays set across frames until a transition uses it or resetTrigger() clears it.
void Animator::setTrigger(const std::string& name) {
    if (int i = parameter(name, true); i >= 0) values_[size_t(i)] = 1;
}

void Animator::resetTrigger(const std::string& name) {
    if (int i = parameter(name, true); i >= 0) values_[size_t(i)] = 0;
}

std::string Animator::currentState() const {
    // Before the first bind, state_ is 0, so this names the controller's start state.
    const AnimatorController* c = boundTo_ ? boundTo_ : controller.get();
    if (!c || state_ < 0 || size_t(state_) >= c->states.size()) return {};
    return c->states[size_t(state_)].name;
}

void Animator::bind() {
    const AnimatorController& c = *controller;
    boundTo_ = &c;
    channels_.clear();
    trackChannels_.assign(c.clips.size(), {});
    for (size_t ci = 0; ci < c.clips.size(); ++ci) {
        for (const AnimTrack& track : c.clips[ci].tracks) {
            // An empty path leaves the target at this object's own transform. "LegL/Foot" looks up
            // LegL first, then Foot from there.
            Transform* target = transform();
            std::stringstream parts(track.path);
            std::string name;
            while (target && std::getline(parts, name, '/'))
                if (!name.empty()) target = target->find(name);
            if (!target) {
                report("clip \"" + c.clips[ci].name + "\" of " + c.path + " animates \"" + track.path +
                       "\", which is not below it");
                // The -1 keeps this list in step with the clip's tracks, which evaluate() indexes
                // by the same number.
                trackChannels_[ci].push_back(-1);
                continue;
            }
            int found = -1;
            // Tracks on the same property of the same transform share a channel across clips. If
            // Walk and Roar both turn LegL, both map to one channel, which lets a fade run from
            // one clip to the other.
            for (size_t k = 0; k < channels_.size(); ++k)
                if (channels_[k].target.get() == target && channels_[k].property == track.property) found = int(k);
            if (found < 0) {
                Channel ch;
                ch.target = Ref<Transform>(target);
                ch.property = track.property;
                // Rest is the pose found at binding time. A rotation channel stores the position
                // here too, but write() ignores it.
                ch.rest = track.property == AnimProperty::Scale ? target->localScale() : target->localPosition();
                ch.restRotation = target->localRotation();
                ch.value = ch.from = ch.rest;
                ch.rotation = ch.fromRotation = ch.restRotation;
                found = int(channels_.size());
                channels_.push_back(ch);
            }
            trackChannels_[ci].push_back(found);
        }
    }
    state_ = 0;
    time_ = 0;
    fadeElapsed_ = fadeDuration_ = 0;
}

float Animator::normalizedTime() const {
    const AnimState& s = boundTo_->states[size_t(state_)];
    // A state without a clip has no length to divide by, so its exitTime counts seconds.
    if (s.clip < 0) return time_;
    const AnimClip& clip = boundTo_->clips[size_t(s.clip)];
    float t = time_ / clip.length;
    // A looping clip goes on past 1, so an exitTime of 2 means two full rounds. Other clips stop
    // at 1.
    return clip.loop ? t : std::min(t, 1.0f);
}

void Animator::enterState(int state, float fade) {
    // Fade from the pose as it stands, so a transition may cut into another one.
    for (Channel& ch : channels_) {
        ch.from = ch.value;
        ch.fromRotation = ch.rotation;
    }
    state_ = state;
    time_ = 0;
    fadeElapsed_ = 0;
    // A fade of 0 makes isInTransition() false, so the next evaluate() shows the new state at full
    // weight.
    fadeDuration_ = fade;
}

void Animator::advance(float dt) {
    if (!controller) return;
    // Must come first: state_ and the channel numbers only make sense for the controller they were
    // bound to.
    if (boundTo_ != controller.get()) bind();
    prepareParameters();
    const AnimatorController& c = *boundTo_;

    // The first transition whose conditions hold: from any state first, then from this one.
    for (int pass = 0; pass < 2; ++pass) {
        bool fired = false;
        for (const AnimTransition& t : c.transitions) {
            // Pass 0 takes the "any state" transitions, except those into the current state, which
            // a held bool would otherwise restart every frame. Pass 1 takes those leaving the
            // current state.
            if (pass == 0 ? t.from != -1 || t.to == state_ : t.from != state_) continue;
            // The small allowance lets a time summed from many frame steps, say 0.99995, count as
            // reaching 1.
            bool holds = !t.exitTime || normalizedTime() >= *t.exitTime - 1e-4f;
            for (const AnimCondition& cond : t.conditions) holds = holds && bool(values_[size_t(cond.parameter)]) == cond.value;
            if (!holds) continue;
            // Triggers are used up only once every condition holds, so a transition that fails
            // leaves them set for another.
            for (const AnimCondition& cond : t.conditions)
                if (c.parameters[size_t(cond.parameter)].trigger) values_[size_t(cond.parameter)] = 0;
            enterState(t.to, t.fade);
            fired = true;
            break;
        }
        if (fired) break;
    }

    const AnimState& s = c.states[size_t(state_)];
    time_ += std::max(dt, 0.0f) * speed * s.speed;
    if (s.clip >= 0) {
        const AnimClip& clip = c.clips[size_t(s.clip)];
        // Holding the time at the end keeps the last pose on show: a clip of 1.5 seconds stays at
        // 1.5.
        if (!clip.loop) time_ = std::min(time_, clip.length);
    }
    // Fades ignore both speeds, so a fade of 0.1 takes 0.1 seconds even at speed 2.
    fadeElapsed_ += std::max(dt, 0.0f);
    evaluate();
    write();
}

void Animator::evaluate() {
    const AnimatorController& c = *boundTo_;
    for (Channel& ch : channels_) {
        // Starting from rest returns any channel the current clip does not animate to its bound
        // pose.
        ch.value = ch.rest;
        ch.rotation = ch.restRotation;
    }
    const AnimState& s = c.states[size_t(state_)];
    if (s.clip >= 0) {
        const AnimClip& clip = c.clips[size_t(s.clip)];
        // Only the sampling time wraps: 2.3 in a clip of length 1 samples at 0.3, while time_
        // keeps the count of rounds for normalizedTime().
        float t = clip.loop ? std::fmod(time_, clip.length) : time_;
        const auto& map = trackChannels_[size_t(s.clip)];
        for (size_t i = 0; i < clip.tracks.size(); ++i) {
            if (map[i] < 0) continue;
            Channel& ch = channels_[size_t(map[i])];
            if (clip.tracks[i].property == AnimProperty::Rotation) ch.rotation = clip.tracks[i].sampleRotation(t);
            else ch.value = clip.tracks[i].sampleVector(t);
        }
    }
    if (isInTransition()) {
        // With 0.05 of a 0.1 second fade gone, w is 0.5 and a value going from 2 to 4 comes out as
        // 3.
        float w = std::min(fadeElapsed_ / fadeDuration_, 1.0f);
        for (Channel& ch : channels_) {
            ch.value = ch.from + (ch.value - ch.from) * w;
            ch.rotation = math::slerp(ch.fromRotation, ch.rotation, w);
        }
    }
}

void Animator::write() {
    for (Channel& ch : channels_) {
        Transform* t = ch.target.get();
        // A channel whose transform is gone is skipped, and the others are still written.
        if (!t) continue;
        switch (ch.property) {
            case AnimProperty::Position:
                // The setters are called only on a real change, so a still pose causes no
                // transform updates.
                if (t->localPosition() != ch.value) t->setLocalPosition(ch.value);
                break;
            case AnimProperty::Rotation:
                if (t->localRotation() != ch.rotation) t->setLocalRotation(ch.rotation);
                break;
            case AnimProperty::Scale:
                if (t->localScale() != ch.value) t->setLocalScale(ch.value);
                break;
        }
    }
}

}  // namespace sb
