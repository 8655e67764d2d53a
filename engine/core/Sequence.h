#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Velm {

class Component;
struct SequenceTask;

// A timed sequence: a coroutine that runs across frames. Write it as a function returning
// Sequence and co_await one of the Wait kinds, another Sequence (which runs to its end, its first
// step at once) or a SequenceHandle (another running sequence's end).
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle GetHandle() const { return handle_; }

    // co_await on a child sequence: the child starts at once and the parent resumes when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() const& noexcept { return {handle_}; }
    ChildAwaiter operator co_await() const&& noexcept { return {handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started sequence; stays safe to use after the sequence has ended.
struct SequenceHandle {
    std::uint64_t id = 0;
    bool Valid() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;

    struct Awaiter {
        std::uint64_t id;
        bool await_ready() const noexcept;
        void await_suspend(Sequence::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {id}; }
};

// What a suspended sequence waits for.
struct SequenceWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Condition, Sequence };
    Kind kind = Kind::None;
    double until = 0;           // game or real time at which the wait is over
    std::function<bool()> condition;
    std::uint64_t otherId = 0;  // the sequence being waited for
    std::int64_t setOnFrame = 0;
};

// GCC 12 destroys a lambda that is a temporary of a co_await expression twice (once more when the
// sequence resumes or ends). Lambdas handed to these waits, or to any call awaited in place, may
// capture `this`, references and plain pointers; one that captures an owning value (shared_ptr,
// string, function) must be a named local passed by name, so that it is not such a temporary.
namespace Wait {

struct Awaiter {
    SequenceWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

// Seconds of scaled game time; wakes on the first frame on which they have passed.
Awaiter Seconds(double seconds);
// Seconds of unscaled time.
Awaiter RealSeconds(double seconds);
// Resumes on the next frame.
Awaiter NextFrame();
// Resumes on the first frame on which the condition holds (checked once per frame).
Awaiter Until(std::function<bool()> condition);
// Resumes on the first frame on which the condition no longer holds.
Awaiter While(std::function<bool()> condition);

}  // namespace Wait

// A sequence started by a component, with the innermost coroutine that runs now.
struct SequenceTask {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Sequence root;
    std::coroutine_handle<> current;
    SequenceWait wait;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
    std::exception_ptr error;
};

}  // namespace Velm
