#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <thread>

namespace sb::platform {

FramePacer::FramePacer(int rate, bool vsync) {
    double hz = std::clamp(rate, 20, 500);
    // Under vsync, aim a little faster than the display so the pacer never costs a vblank.
    double seconds = (vsync ? 0.9 : 1.0) / hz;
    period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

FramePacer::Clock::time_point FramePacer::nextDeadline(Clock::time_point previous, Clock::time_point now,
                                                       Clock::duration period) {
    Clock::time_point next = previous + period;
    // More than a frame behind: start over from now instead of running frames back to back.
    if (next + period < now) next = now;
    return next;
}

void FramePacer::frameDone() {
    Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        deadline_ = now + period_;
    } else {
        deadline_ = nextDeadline(deadline_, now, period_);
    }
    if (deadline_ > now) std::this_thread::sleep_until(deadline_);
}

}  // namespace sb::platform
