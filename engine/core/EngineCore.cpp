/*
 * Tracks which engine is current, and builds and tears down its systems from a process-wide list
 * of kinds. A new engine remembers the one before it and puts it back when destroyed, so engines
 * nest.
 */
#include "engine/core/EngineCore.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"

namespace sb {

namespace {
EngineCore* g_current = nullptr;

std::vector<EngineSystemKind>& engineSystemKinds() {
    static std::vector<EngineSystemKind> kinds;
    return kinds;
}
}  // namespace

void registerEngineSystem(EngineSystemKind kind) {
    auto& kinds = engineSystemKinds();
    kinds.push_back(kind);
    // Stable, so equal orders keep their registration order: 20, 10a, 10b becomes 10a, 10b, 20.
    std::stable_sort(kinds.begin(), kinds.end(), [](auto& a, auto& b) { return a.order < b.order; });
}

EngineCore& EngineCore::current() {
    if (!g_current) {
        Log::error("no engine is running");
        std::abort();
    }
    return *g_current;
}

EngineCore* EngineCore::currentOrNull() { return g_current; }

EngineCore::EngineCore(EngineOptions options) : options_(std::move(options)) {
    random_.reseed(options_.seed);
    previous_ = g_current;
    g_current = this;
}

EngineCore::~EngineCore() {
    destroySystems();
    scene_.reset();
    parts_.clear();
    // Restored last, so destructors run by the steps above still find this engine as the current
    // one.
    g_current = previous_;
}

void EngineCore::createSystems() {
    for (auto& kind : engineSystemKinds()) {
        auto s = kind.create();
        s->engine_ = this;
        systemIndex_[kind.type] = s.get();
        systems_.push_back(std::move(s));
    }
}

void EngineCore::destroySystems() {
    while (!systems_.empty()) systems_.pop_back();
    systemIndex_.clear();
}

}  // namespace sb
