#pragma once
// Paces the real-time loop: when presenting does not wait for the display (no vsync, or no
// renderer at all), the loop sleeps out the rest of the frame period instead of spinning.
#include <chrono>

namespace sb::platform {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // `rate` frames per second; with `vsync` the swap already waits, and the pacer only steps in
    // when frames come faster than the display could show them.
    FramePacer(int rate, bool vsync);
    // Call once after each frame; sleeps as needed.
    void frameDone();
    // When the next frame should start, given the previous deadline and the time now. A frame
    // that ran late starts the schedule afresh rather than hurrying to catch up.
    static Clock::time_point nextDeadline(Clock::time_point previous, Clock::time_point now, Clock::duration period);

private:
    Clock::duration period_;
    Clock::time_point deadline_;
    bool started_ = false;
};

}  // namespace sb::platform
