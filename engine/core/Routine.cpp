/*
 * Runs coroutines and delayed calls against the clock of one scene. Starting a routine runs it to
 * its first co_await, whose awaiter records in the shared RoutineState what it waits for; a later
 * pass checks that record and resumes the coroutine, or the end of an awaited routine does. Each
 * pass takes a new number, which keeps waits begun during it from being resumed by it. Ended
 * entries stay in the list until the pass compacts it, so indices and raw pointers hold while
 * routine code runs.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace sb {

namespace {
// Frame times are floats: 5 frames of 0.02 s must reach a wait of 0.1 s.
constexpr double kTimeTolerance = 1e-6;

void beginWait(RoutineState* s, RoutineWait wait) {
    s->wait = wait;
    s->waitFrame = s->scheduler->clockFrame();
    s->waitPass = s->scheduler->pass();
}
}  // namespace

// Logging without rethrowing lets the coroutine reach its final suspend point, so resume() sees it
// as done and its waiters go on as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::error(std::string("a routine failed: ") + e.what());
    } catch (...) {
        Log::error("a routine failed");
    }
}

void Routine::promise_type::waitForSeconds(float seconds) {
    beginWait(state, RoutineWait::Seconds);
    state->resumeAt = state->scheduler->clockTime() + double(seconds);
}
void Routine::promise_type::waitForOperation(std::shared_ptr<AsyncState> op) {
    beginWait(state, RoutineWait::Operation);
    state->operation = std::move(op);
}
void Routine::promise_type::waitForRoutine(std::shared_ptr<RoutineState> other) {
    beginWait(state, RoutineWait::Routine);
    state->awaited = other;
    // The link back is weak, since the waiter already holds the awaited state strongly and two
    // strong links would form a cycle.
    if (other) other->waiters.push_back(state->weak_from_this());
}

bool RoutineHandle::isRunning() const { return state_ && !state_->ended; }

RoutineScheduler::~RoutineScheduler() { clear(); }

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.release();
    state->owner = owner;
    state->scheduler = this;
    if (!state->handle) return {};
    // This must precede the first resume, because every wait reaches its state through the
    // promise.
    state->handle.promise().state = state.get();
    routines_.push_back(state);
    resume(state.get());
    return RoutineHandle(state);
}

void RoutineScheduler::resume(RoutineState* state) {
    if (state->ended || state->running) return;
    state->wait = RoutineWait::None;
    state->running = true;
    state->handle.resume();
    state->running = false;
    // A stop requested while the body ran is carried out here, now that the coroutine is suspended
    // and may be destroyed. It takes precedence over finishing, so waiters are marked Ready
    // instead of being resumed at once.
    if (state->stopRequested) stop(state);
    else if (state->handle.done()) finish(state);
}

void RoutineScheduler::finish(RoutineState* state) {
    if (state->ended) return;
    state->ended = true;
    if (state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
    compactNeeded_ = true;
    // Whoever waited for this routine goes on now.
    auto waiters = std::exchange(state->waiters, {});
    // Waiters resume inside this call: if A waits for B and B for C, the end of C can carry B and
    // then A to their ends in one pass. The checks skip a waiter that was stopped or has moved on
    // to another wait.
    for (auto& w : waiters)
        if (auto waiter = w.lock(); waiter && !waiter->ended && waiter->wait == RoutineWait::Routine &&
                                    waiter->awaited.get() == state) {
            waiter->awaited.reset();
            resume(waiter.get());
        }
}

void RoutineScheduler::stop(RoutineState* state) {
    if (!state || state->ended) return;
    // A running coroutine cannot be destroyed, so a routine that stops itself or deactivates its
    // own object continues to its next suspension.
    if (state->running) {
        state->stopRequested = true;
        return;
    }
    // Routines that waited for a stopped one resume at the next frame's step.
    for (auto& w : state->waiters)
        if (auto waiter = w.lock(); waiter && !waiter->ended && waiter->awaited.get() == state) {
            waiter->awaited.reset();
            // Marking the waiter, not resuming it, keeps other routines' code from running inside
            // the caller of stop().
            waiter->wait = RoutineWait::Ready;
        }
    state->waiters.clear();
    state->ended = true;
    if (state->handle) {
        state->handle.destroy();
        state->handle = {};
    }
    compactNeeded_ = true;
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == owner) stop(routines_[i].get());
}

void RoutineScheduler::resumeDue(uint64_t frame, double time) {
    uint64_t pass = ++pass_;
    // Routines started during the pass lie beyond n and have already run to their first wait.
    size_t n = routines_.size();
    // Entries stay in the list until compact(), so a raw pointer is safe across resumes.
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->ended || s->running || s->waitPass >= pass) continue;
        bool ready = false;
        switch (s->wait) {
            case RoutineWait::NextFrame: ready = s->waitFrame < frame; break;
            // A wait of 0 begun in frame 10 is due by time at once, but the frame test holds it
            // until frame 11.
            case RoutineWait::Seconds: ready = s->waitFrame < frame && time >= s->resumeAt - kTimeTolerance; break;
            case RoutineWait::Operation: ready = !s->operation || s->operation->done; break;
            case RoutineWait::Ready: ready = true; break;
            default: break;
        }
        if (ready) {
            // Cleared before resuming, because the routine may store a new operation as it runs.
            if (s->operation) s->operation.reset();
            resume(s);
        }
    }
    compact();
}

void RoutineScheduler::resumeEndOfFrame(uint64_t) {
    uint64_t pass = ++pass_;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->ended || s->running || s->waitPass >= pass) continue;
        // There is no frame test here, so a wait begun earlier in the same frame ends in that
        // frame.
        if (s->wait == RoutineWait::EndOfFrame) resume(s);
    }
    compact();
}

void RoutineScheduler::compact() {
    if (!compactNeeded_) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& s) { return s->ended; }),
                    routines_.end());
    compactNeeded_ = false;
}

void RoutineScheduler::clear() {
    // The list is emptied first, so destructors of coroutine locals that call back in find no
    // routines to stop.
    auto all = std::exchange(routines_, {});
    for (auto& s : all) {
        s->ended = true;
        s->waiters.clear();
        if (s->handle) {
            s->handle.destroy();
            s->handle = {};
        }
    }
    calls_.clear();
}

void RoutineScheduler::addDelayedCall(DelayedCall call) { calls_.push_back(std::move(call)); }

void RoutineScheduler::cancelDelayedCalls(const Component* owner, const std::string* name) {
    // Cancelling only marks entries, so a call may cancel others while runDueCalls is walking the
    // list.
    for (auto& c : calls_)
        if (c.ownerId == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool RoutineScheduler::hasDelayedCall(const Component* owner, const std::string& name) const {
    for (auto& c : calls_)
        if (!c.cancelled && c.ownerId == owner && c.name == name) return true;
    return false;
}

void RoutineScheduler::runDueCalls(uint64_t frame, double time) {
    size_t n = calls_.size();
    for (size_t i = 0; i < n && i < calls_.size(); ++i) {
        if (calls_[i].cancelled || calls_[i].frame >= frame || time < calls_[i].due - kTimeTolerance) continue;
        // Marked before it runs, so hasDelayedCall no longer reports it and a call that schedules
        // itself again adds a fresh entry. A call whose owner is gone is dropped without running.
        calls_[i].cancelled = true;
        if (!calls_[i].owner) continue;
        auto call = calls_[i].call;  // the call may add calls and reallocate the list
        call();
    }
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& c) { return c.cancelled; }), calls_.end());
}

}  // namespace sb
