/*
 * Records what the UI delivers, so tests can compare calls and pointer events by count, value and
 * order. The entries pile up until a test clears them.
 */
#pragma once
// Test components: a target for UI event bindings, and a hold button driven by pointer events.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

namespace sb::test {

class UiProbe : public Script {
public:
    int clicks = 0;
    std::vector<std::string> texts;
    std::vector<float> floats;
    std::vector<int> ints;

    void Count() { ++clicks; }
    // Takes text, so bound numbers show up here in their written form.
    void Record(std::string s) { texts.push_back(std::move(s)); }
    void TakeFloat(float v) { floats.push_back(v); }
    void TakeInt(int v) { ints.push_back(v); }
    static void describe(TypeBuilder<UiProbe>& t);
};

class HoldProbe : public Script, public PointerDownHandler, public PointerUpHandler {
public:
    bool isHeld = false;
    int downs = 0, ups = 0;
    void OnPointerDown(const PointerEvent&) override {
        isHeld = true;
        ++downs;
    }
    void OnPointerUp(const PointerEvent&) override {
        // Set by any finger's release, so one lifted finger ends the hold while another is still
        // down.
        isHeld = false;
        ++ups;
    }
};

}  // namespace sb::test
