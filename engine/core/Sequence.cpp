/*
 * Passes control between nested coroutines and records in their shared SequenceTask which one is
 * current and what it waits for. Awaiting a child enters it directly, its end returns to the
 * parent, and the end of the root marks the task finished. The Wait functions only describe a
 * wait; awaiting the result stores it in the task.
 */
#include "engine/core/Sequence.h"

#include "engine/core/Engine.h"

namespace Velm {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // An exception ends the whole sequence: the awaiting parent is not resumed.
    if (p.task && p.task->error) return std::noop_coroutine();
    if (p.continuation) {
        if (p.task) p.task->current = p.continuation;
        // Returning the handle resumes the parent without nesting another resume() call on the
        // stack.
        return p.continuation;
    }
    if (p.task) p.task->finished = true;
    return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
    // The first exception is kept; later ones do not overwrite it.
    if (task && !task->error) task->error = std::current_exception();
}

std::coroutine_handle<> Sequence::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& p = child.promise();
    p.continuation = parent;
    // The child needs the task before it runs, as its own waits and its end are recorded there.
    p.task = parent.promise().task;
    if (p.task) p.task->current = child;
    return child;
}

bool SequenceHandle::Awaiter::await_ready() const noexcept {
    return id == 0 || !Engine::Current().IsSequenceRunning(id);
}

void SequenceHandle::Awaiter::await_suspend(Sequence::Handle h) noexcept {
    SequenceTask* task = h.promise().task;
    if (!task) return;
    task->current = h;
    // A fresh wait clears any condition or deadline left from the previous one.
    task->wait = SequenceWait{};
    task->wait.kind = SequenceWait::Kind::Sequence;
    task->wait.otherId = id;
    task->wait.setOnFrame = Engine::Current().GetClock().FrameCount();
}

namespace Wait {

void Awaiter::await_suspend(Sequence::Handle h) {
    SequenceTask* task = h.promise().task;
    if (!task) return;
    task->current = h;
    task->wait = std::move(wait);
    task->wait.setOnFrame = Engine::Current().GetClock().FrameCount();
}

Awaiter Seconds(double seconds) {
    Awaiter a;
    a.wait.kind = SequenceWait::Kind::GameSeconds;
    // The deadline is fixed at this call, not at the co_await: at time 10, Seconds(2.5) ends at
    // 12.5.
    a.wait.until = Engine::Current().GetClock().Time() + seconds;
    return a;
}

Awaiter RealSeconds(double seconds) {
    Awaiter a;
    a.wait.kind = SequenceWait::Kind::RealSeconds;
    a.wait.until = Engine::Current().GetClock().RealTime() + seconds;
    return a;
}

Awaiter NextFrame() {
    Awaiter a;
    a.wait.kind = SequenceWait::Kind::NextFrame;
    return a;
}

Awaiter Until(std::function<bool()> condition) {
    Awaiter a;
    a.wait.kind = SequenceWait::Kind::Condition;
    a.wait.condition = std::move(condition);
    return a;
}

Awaiter While(std::function<bool()> condition) {
    return Until([c = std::move(condition)] { return !c(); });
}

}  // namespace Wait
}  // namespace Velm
