#pragma once
// Coroutines owned by behaviours (C++20 coroutines).
//
//   Coroutine ShowMessage(std::string text) {
//     label->SetText(text);
//     co_await WaitForSeconds(3);      // scaled time
//     label->SetText("");
//   }
//   handle = StartCoroutine(ShowMessage("Saved"));
//
// Waits: WaitForSeconds (scaled), WaitForSecondsRealtime, NextFrame, WaitUntil / WaitWhile (a
// condition), any object with `bool isDone() const` (held by shared_ptr, or by reference when it
// outlives the wait), a CoroutineHandle (until it finishes) and another Coroutine (started on the
// same owner, awaited to its end). Every wait lasts at least until the next frame. Coroutines
// resume after the frame's Updates, in the order they were started. A coroutine that throws is
// logged and ends. A coroutine frame is destroyed when it finishes or is stopped; its locals
// (and captured `this`) are never touched after its owner is freed.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

class Behaviour;

struct CoroutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(const CoroutineHandle&, const CoroutineHandle&) = default;
};

// True while the coroutine runs or waits.
bool IsCoroutineRunning(CoroutineHandle handle);
// How many coroutines run or wait, whoever owns them (the window keeps its frame rate while any does).
std::size_t RunningCoroutineCount();

struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
};
struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
};
struct WaitWhile {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
};

namespace coroutine_detail {
// The frame counter and clocks, provided by the world.
std::int64_t FrameCount();
double ScaledTime();
double UnscaledTime();
}  // namespace coroutine_detail

template <class T>
concept AsyncOperation = requires(const T& op) {
  { op.isDone() } -> std::convertible_to<bool>;
};

class Coroutine {
 public:
  struct promise_type {
    // The condition that lets the coroutine resume; empty means "resume now".
    std::function<bool()> ready;
    Behaviour* owner = nullptr;

    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(WaitForSeconds w) {
      const double end = coroutine_detail::ScaledTime() + w.seconds;
      return Wait([end] { return coroutine_detail::ScaledTime() >= end; });
    }
    std::suspend_always await_transform(WaitForSecondsRealtime w) {
      const double end = coroutine_detail::UnscaledTime() + w.seconds;
      return Wait([end] { return coroutine_detail::UnscaledTime() >= end; });
    }
    std::suspend_always await_transform(NextFrame) {
      return Wait([] { return true; });
    }
    std::suspend_always await_transform(WaitUntil w) { return Wait(std::move(w.condition)); }
    std::suspend_always await_transform(WaitWhile w) {
      return Wait([c = std::move(w.condition)] { return !c(); });
    }
    std::suspend_always await_transform(CoroutineHandle h) {
      return Wait([h] { return !IsCoroutineRunning(h); });
    }
    std::suspend_always await_transform(Coroutine&& nested);
    template <AsyncOperation Op>
    std::suspend_always await_transform(std::shared_ptr<Op> op) {
      return Wait([op] { return !op || op->isDone(); });
    }
    template <AsyncOperation Op>
    std::suspend_always await_transform(Op& op) {
      return Wait([&op] { return op.isDone(); });
    }

   private:
    std::suspend_always Wait(std::function<bool()> condition) {
      const std::int64_t frame = coroutine_detail::FrameCount();
      ready = [frame, c = std::move(condition)] { return coroutine_detail::FrameCount() > frame && c(); };
      return {};
    }
  };

  Coroutine() = default;
  Coroutine(Coroutine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  ~Coroutine() {
    if (handle_) handle_.destroy();
  }

  // Hands the frame over to the scheduler.
  std::coroutine_handle<promise_type> Release() {
    auto h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
