#pragma once
// Timed sequences as C++20 coroutines. A function returning Routine is started by its component
// with startRoutine(); it runs at once, inside that call, up to its first wait. Its frame belongs
// to the component: deactivating or destroying the component's object ends it, so a routine
// takes its arguments by value.
//
//   Routine Door::Open() {
//       while (progress < 1) { progress += Time::deltaTime(); co_await nextFrame(); }
//       co_await waitSeconds(1.5f);
//       co_await startRoutine(Close());     // waits for a routine it started
//   }
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace sb {

class Component;
struct RoutineState;

// A completion flag shared between whatever performs an operation and the routines waiting on it.
struct AsyncState {
    virtual ~AsyncState() = default;
    bool done = false;
};

class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<AsyncState>()) {}
    explicit AsyncOperation(std::shared_ptr<AsyncState> state) : state_(std::move(state)) {}
    bool isDone() const { return state_ && state_->done; }
    void complete() { state_->done = true; }
    const std::shared_ptr<AsyncState>& state() const { return state_; }

    bool await_ready() const noexcept { return isDone(); }
    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> h) const {
        h.promise().waitForOperation(state_);
    }
    void await_resume() const noexcept {}

protected:
    std::shared_ptr<AsyncState> state_;
};

// An operation that completes with a value.
template <class T>
class AsyncResult : public AsyncOperation {
    struct State : AsyncState {
        T value{};
    };

public:
    AsyncResult() : AsyncOperation(std::make_shared<State>()) {}
    void complete(T value) {
        static_cast<State&>(*state_).value = std::move(value);
        state_->done = true;
    }
    // The value once done; the default value before.
    const T& result() const { return static_cast<const State&>(*state_).value; }
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();

        inline void waitForNextFrame();
        inline void waitForEndOfFrame();
        void waitForSeconds(float seconds);
        void waitForOperation(std::shared_ptr<AsyncState> op);
        void waitForRoutine(std::shared_ptr<RoutineState> other);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// A started routine. Awaiting it waits until it has ended (finished or stopped).
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(s) {}
    bool isRunning() const;
    const std::shared_ptr<RoutineState>& state() const { return state_; }

    bool await_ready() const noexcept { return !isRunning(); }
    void await_suspend(Routine::Handle h) const { h.promise().waitForRoutine(state_); }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitForNextFrame(); }
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitForEndOfFrame(); }
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().waitForSeconds(seconds); }
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline EndOfFrame endOfFrame() { return {}; }
// Seconds of scaled time; lasts at least until the next frame, even for 0.
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }

enum class RoutineWait { None, NextFrame, EndOfFrame, Seconds, Operation, Routine, Ready };

class RoutineScheduler;

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    Routine::Handle handle;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    RoutineWait wait = RoutineWait::None;
    uint64_t waitFrame = 0;   // frame in which the wait began
    uint64_t waitPass = 0;    // scheduler pass in which the wait began
    double resumeAt = 0;      // scaled time, for Seconds
    std::shared_ptr<AsyncState> operation;
    std::shared_ptr<RoutineState> awaited;
    std::vector<std::weak_ptr<RoutineState>> waiters;
    bool running = false;
    bool ended = false;       // finished or stopped
    bool stopRequested = false;
};

// A named call after a delay of scaled time.
struct DelayedCall {
    Ref<Component> owner;
    const Component* ownerId = nullptr;
    std::string name;
    double due = 0;
    uint64_t frame = 0;
    std::function<void()> call;
    bool cancelled = false;
};

// Every routine and delayed call of one scene.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    void addDelayedCall(DelayedCall call);
    // Cancels the owner's calls of that name, or all of them when name is null.
    void cancelDelayedCalls(const Component* owner, const std::string* name);
    bool hasDelayedCall(const Component* owner, const std::string& name) const;
    // Frame step 6, after the routines.
    void runDueCalls(uint64_t frame, double time);

    RoutineHandle start(Component* owner, Routine routine);
    void stop(const std::shared_ptr<RoutineState>& state) { stop(state.get()); }
    void stop(RoutineState* state);
    void stopAll(const Component* owner);
    // Frame step 6: routines waiting for the next frame, for seconds or for an operation.
    void resumeDue(uint64_t frame, double time);
    // Frame step 9.
    void resumeEndOfFrame(uint64_t frame);
    size_t count() const { return routines_.size(); }
    void clear();
    // The frame and scaled time that waits begun now count from: the engine sets them each frame
    // and when the scene arrives, so a wait costs no engine look-up.
    void setClock(uint64_t frame, double time) {
        clockFrame_ = frame;
        clockTime_ = time;
    }
    uint64_t clockFrame() const { return clockFrame_; }
    double clockTime() const { return clockTime_; }
    // The resuming pass under way: a wait begun in it is not resumed by it.
    uint64_t pass() const { return pass_; }

private:
    void resume(RoutineState* state);
    void finish(RoutineState* state);
    void compact();

    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<DelayedCall> calls_;
    uint64_t pass_ = 1;
    uint64_t clockFrame_ = 0;
    double clockTime_ = 0;
    bool compactNeeded_ = false;
};

}  // namespace sb

namespace sb {
inline void Routine::promise_type::waitForNextFrame() {
    state->wait = RoutineWait::NextFrame;
    state->waitFrame = state->scheduler->clockFrame();
    state->waitPass = state->scheduler->pass();
}
inline void Routine::promise_type::waitForEndOfFrame() {
    state->wait = RoutineWait::EndOfFrame;
    state->waitFrame = state->scheduler->clockFrame();
    state->waitPass = state->scheduler->pass();
}
}  // namespace sb
