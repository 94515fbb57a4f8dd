/*
 * Holds the fixed tag list and the layer name table, and converts layer masks to and from JSON
 * through that table, so renaming a layer changes which files can be read.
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
    // A name's position is its layer number, so "Ignore Raycast" must stay at kIgnoreRaycast, 2.
    // Layers past the named ones are numbered: 9 is "Hiding", 10 is "Layer10".
    static const std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n;
        const char* named[] = {"Default", "Effects", "Ignore Raycast", "Player", "Creature", "UI",
                               "Walls", "Interactable", "Doors", "Hiding"};
        for (int i = 0; i < Layers::kCount; ++i)
            n[size_t(i)] = i < int(std::size(named)) ? named[i] : "Layer" + std::to_string(i);
        return n;
    }();
    return names;
}
}  // namespace

const std::string& Layers::name(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return layerNames()[size_t(layer)];
}

std::optional<int> Layers::fromName(std::string_view name) {
    for (int i = 0; i < kCount; ++i)
        if (layerNames()[size_t(i)] == name) return i;
    return std::nullopt;
}

// Writes names in ascending layer order, even for a full mask. Bits 72 (8 + 64) become "Player"
// and "Walls", layers 3 and 6.
Json FieldTraits<LayerMask>::write(const LayerMask& m) {
    Json out = Json::array();
    for (int i = 0; i < Layers::kCount; ++i)
        if (m.contains(i)) out.push_back(Layers::name(i));
    return out;
}

void FieldTraits<LayerMask>::read(LayerMask& m, const Json& j, ReadContext& ctx) {
    if (j.is_number_integer()) {
        // Read as a wider type so that negative or oversized numbers show up before narrowing to
        // 32 bits.
        auto v = j.get<long long>();
        if (v < 0 || v > 0xFFFFFFFFll) ctx.fail("layer mask out of range");
        m.bits = uint32_t(v);
        return;
    }
    if (!j.is_array()) ctx.fail("expected a list of layer names, got " + jsonKindName(j));
    // Collected separately, so the caller's mask is assigned only after the whole list. Repeated
    // layers merge, and an empty list selects none.
    LayerMask out;
    for (auto& e : j) {
        if (e.is_number_integer()) {
            auto v = e.get<long long>();
            if (v < 0 || v >= Layers::kCount) ctx.fail("layer " + std::to_string(v) + " out of range");
            out.bits |= 1u << v;
        } else if (e.is_string()) {
            auto layer = Layers::fromName(e.get<std::string>());
            if (!layer) ctx.fail("unknown layer \"" + e.get<std::string>() + "\"");
            out.bits |= 1u << *layer;
        } else {
            ctx.fail("expected a layer name, got " + jsonKindName(e));
        }
    }
    m = out;
}

}  // namespace sb
