/*
 * Serves the fixed tags and the layer names from tables built on first use, and looks names up by
 * a linear, case-sensitive scan.
 */
#include "engine/core/Tags.h"

#include <array>

namespace sb {

const std::vector<std::string>& Tags::all() {
    static const std::vector<std::string> tags{"Untagged", "Player", "Enemy", "Inspectable", "MainCamera"};
    return tags;
}

bool Tags::isKnown(std::string_view tag) {
    for (auto& t : all())
        if (t == tag) return true;
    return false;
}

namespace {
const std::array<std::string, Layers::kCount>& layerNames() {
    static const std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        const char* named[] = {"Default", "Effects", "Ignore Raycast", "Player", "Creature", "UI",
                               "Walls", "Interactable", "Doors", "Hiding"};
        // A name's position in the array is its layer number. The ten named layers take 0 to 9 and
        // the rest are numbered, so layer 10 is "Layer10", which fromName also finds.
        for (int i = 0; i < Layers::kCount; ++i)
            n[size_t(i)] = i < int(std::size(named)) ? named[i] : "Layer" + std::to_string(i);
        return n;
    }();
    return names;
}
}  // namespace

const std::string& Layers::name(int layer) {
    // Static, so the reference returned for an out-of-range layer stays valid.
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return layerNames()[size_t(layer)];
}

std::optional<int> Layers::fromName(std::string_view name) {
    for (int i = 0; i < kCount; ++i)
        if (layerNames()[size_t(i)] == name) return i;
    return std::nullopt;
}

}  // namespace sb
