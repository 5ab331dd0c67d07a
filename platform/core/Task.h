#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace Engine {

/// A sequenced task: a coroutine that a component starts by name and that waits on the scaled
/// game clock (`co_await WaitForSeconds{s}`) or for the next frame (`co_await NextFrame{}`).
/// It runs at once up to its first wait, in the caller's frame. The engine resumes due tasks
/// after the frame ticks; stopping it (or removing its component, or deactivating its node)
/// destroys the coroutine frame.
class Task {
public:
    enum class WaitKind { None, Frame, Seconds };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _handle(h) {}
    Task(Task&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    /// Runs the coroutine up to its next wait (or its end).
    void Resume() {
        if (_handle && !_handle.done()) {
            _handle.promise().wait = WaitKind::None;
            _handle.resume();
        }
    }
    WaitKind Wait() const { return _handle ? _handle.promise().wait : WaitKind::None; }
    double WaitSeconds() const { return _handle ? _handle.promise().seconds : 0.0; }

private:
    void Destroy() {
        if (_handle) _handle.destroy();
        _handle = {};
    }
    Handle _handle;
};

/// Suspends a task until `seconds` of scaled game time have passed (standing still at time scale 0).
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().wait = Task::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

/// Suspends a task until the next frame (steps even at time scale 0).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().wait = Task::WaitKind::Frame; }
    void await_resume() const noexcept {}
};

}  // namespace Engine
