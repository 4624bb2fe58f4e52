#pragma once
// Routines: C++20 coroutines owned by a component (or by nobody) and ended with it.
//   yl::Routine Blink(Sprite* s) { while (true) { s->Toggle(); co_await yl::Seconds(0.5f); } }
//   StartRoutine(this, Blink(sprite));
// Waits: NextFrame, EndOfFrame, NextFixedStep, Seconds, SecondsRealtime, Until, While, and
// another Routine (co_await child; the parent goes on when the child ends).
//
// Compiler note: GCC 12 destroys a lambda temporary written inside a co_await expression twice.
// A predicate that captures anything with a destructor (a Ref, a string, a shared_ptr) must be
// built in a named variable first:
//   auto done = [a = anim] { return !a || a->IsComplete(); };
//   co_await yl::Until(done);
// Captures of plain pointers, references and `this` are safe either way.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Object.h"

namespace yl {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, FixedStep, Seconds, SecondsRealtime, Until, While, Child };

struct RoutinePromise;

class Routine {
 public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;
  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Destroy(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  ~Routine() { Destroy(); }
  bool Done() const;
  Handle handle() const { return h_; }
  Handle Release() { return std::exchange(h_, {}); }

  // Awaiting a routine from another runs it as a child.
  bool await_ready();
  void await_suspend(std::coroutine_handle<RoutinePromise> parent);
  void await_resume() {}

 private:
  void Destroy();
  Handle h_;
};

struct RoutinePromise {
  WaitKind wait = WaitKind::None;
  float until = 0;          // for Seconds / SecondsRealtime
  int64_t setFrame = -1;    // frame on which the wait was set
  int64_t setPhase = -1;    // end-of-frame / fixed-step counter when set
  std::function<bool()> pred;
  RoutinePromise* child = nullptr;
  std::coroutine_handle<> continuation;
  bool done = false;

  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Routine::Handle h) noexcept {
      auto& p = h.promise();
      p.done = true;
      if (p.continuation) return p.continuation;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

// Awaitables.
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
struct NextFrame : WaitBase { void await_suspend(Routine::Handle h) const; };
struct EndOfFrame : WaitBase { void await_suspend(Routine::Handle h) const; };
struct NextFixedStep : WaitBase { void await_suspend(Routine::Handle h) const; };
struct Seconds : WaitBase {
  float s;
  explicit Seconds(float sec) : s(sec) {}
  void await_suspend(Routine::Handle h) const;
};
struct SecondsRealtime : WaitBase {
  float s;
  explicit SecondsRealtime(float sec) : s(sec) {}
  void await_suspend(Routine::Handle h) const;
};
struct Until : WaitBase {
  std::function<bool()> pred;
  explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
  void await_suspend(Routine::Handle h);
};
struct While : WaitBase {
  std::function<bool()> pred;
  explicit While(std::function<bool()> p) : pred(std::move(p)) {}
  void await_suspend(Routine::Handle h);
};

using RoutineId = uint64_t;

// Starts the routine now: it runs until its first wait. Owner may be null (runs until done).
// A routine whose owner is destroyed or whose object goes inactive is dropped at its next check.
RoutineId StartRoutine(Component* owner, Routine r);
void StopRoutine(RoutineId id);
void StopAllRoutines(Component* owner);
bool IsRoutineRunning(RoutineId id);

// Called by the loop.
class RoutineScheduler {
 public:
  static void AfterUpdate();
  static void AfterFixedStep();
  static void AfterRender();
  static size_t Count();
  static void Clear();
};

}  // namespace yl
