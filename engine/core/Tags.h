#pragma once
// The fixed tags and the 32 named physics layers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace sb {

class Tags {
public:
    static const std::vector<std::string>& all();  // "Untagged", "Player", "Enemy", "Inspectable", "MainCamera"
    static bool isKnown(std::string_view tag);
};

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kIgnoreRaycast = 2;
    static const std::string& name(int layer);
    static std::optional<int> fromName(std::string_view name);
};

// A set of physics layers, one bit per layer.
struct LayerMask {
    uint32_t bits = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    static constexpr LayerMask all() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask none() { return LayerMask(0); }
    // Every layer but "Ignore Raycast": what rays and sweeps see unless told otherwise.
    static constexpr LayerMask defaultRaycast() { return LayerMask(~(1u << Layers::kIgnoreRaycast)); }
    static constexpr LayerMask of(int layer) { return LayerMask(1u << layer); }
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    constexpr bool empty() const { return bits == 0; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace sb
