#pragma once
// Routines: C++20 coroutines owned by a component (or by nobody) and ended with it.
//   yl::Routine Blink(Sprite* s) { while (true) { s->Toggle(); co_await yl::Seconds(0.5f); } }
//   StartRoutine(this, Blink(sprite));
// Waits: NextFrame, EndOfFrame, NextFixedStep, Seconds, SecondsRealtime, Until, While, and
// another Routine (co_await child; the parent goes on when the child ends).
// Events: co_await yl::Next(ev) goes on inside the first raise after the await began and gives
// its arguments (nothing, the one argument, or a tuple); a filter skips other raises:
//   SingleCharController* g = co_await yl::Next(strip->OnClickToCenterEvent);
//   co_await yl::Next(hero->OnEndItemTalkEvent, [](const std::string&, int id) { return id == kLine; });
// Tweens and skeleton tracks: co_await yl::Done(tween) / yl::Done(trackEntry) (Tween.h,
// AnimationState.h). The first of several: co_await yl::FirstOf(yl::Next(ev), yl::Seconds(5)).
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
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace yl {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, FixedStep, Seconds, SecondsRealtime, Until, While, Child, Signal };
// The scheduler's walks: after each fixed step, after the frame's updates, at the end of the frame.
enum class WaitPhase : uint8_t { Fixed, Update, EndOfFrame };

struct RoutinePromise;

namespace detail {
// A wait that something outside the routine ends. It is asked at every walk, and a callback may
// wake the routine at once through a Waker.
class SignalWait {
 public:
  virtual bool Ready(WaitPhase ph) = 0;

 protected:
  ~SignalWait() = default;
};

}  // namespace detail

// Handed to a SignalAwait when its routine suspends: calling it resumes the routine now if it
// still waits there and its owner lets it run; otherwise the next walk decides (and drops the
// routine when its owner is gone or inactive).
class Waker {
 public:
  Waker() = default;
  Waker(RoutinePromise* p, const detail::SignalWait* w) : p_(p), w_(w) {}
  void operator()() const;

 private:
  RoutinePromise* p_ = nullptr;
  const detail::SignalWait* w_ = nullptr;
};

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
  RoutinePromise* parent = nullptr;       // set while this routine runs as a child
  detail::SignalWait* signal = nullptr;   // for Signal: the awaiter in the frame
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
// Seconds, SecondsRealtime and Until may also be parts of FirstOf (Arm, Poll, Disarm, Take).
struct Seconds : WaitBase {
  float s;
  explicit Seconds(float sec) : s(sec) {}
  void await_suspend(Routine::Handle h) const;
  void Arm(Waker);
  bool Poll(WaitPhase ph) const;
  void Disarm() {}
  void Take() {}

 private:
  float until_ = 0;
  int64_t setFrame_ = 0;
};
struct SecondsRealtime : WaitBase {
  float s;
  explicit SecondsRealtime(float sec) : s(sec) {}
  void await_suspend(Routine::Handle h) const;
  void Arm(Waker);
  bool Poll(WaitPhase ph) const;
  void Disarm() {}
  void Take() {}

 private:
  float until_ = 0;
  int64_t setFrame_ = 0;
};
struct Until : WaitBase {
  std::function<bool()> pred;
  explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
  void await_suspend(Routine::Handle h);
  void Arm(Waker);
  bool Poll(WaitPhase ph) const;
  void Disarm() {}
  void Take() {}

 private:
  int64_t setFrame_ = 0;
};
struct While : WaitBase {
  std::function<bool()> pred;
  explicit While(std::function<bool()> p) : pred(std::move(p)) {}
  void await_suspend(Routine::Handle h);
};

// Base of the waits that end on something outside the routine. D provides Arm(Waker) (start
// listening when the routine suspends), Poll(WaitPhase) (asked at each walk), Disarm() and Take()
// (the awaited value). The awaiter stays in the routine's frame while it waits, so whatever it
// holds (a Subscription) goes with the routine.
template <class D>
class SignalAwait : public detail::SignalWait {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = WaitKind::Signal;
    p.signal = this;
    Self().Arm(Waker(&p, this));
  }
  decltype(auto) await_resume() {
    Self().Disarm();
    return Self().Take();
  }
  bool Ready(WaitPhase ph) override { return Self().Poll(ph); }

 private:
  D& Self() { return *static_cast<D*>(this); }
};

namespace detail {
// How an event argument reaches the routine: by value, except that a non-const reference
// arrives as a pointer.
template <class A>
using Delivered = std::conditional_t<std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>,
                                     std::remove_reference_t<A>*, std::remove_cvref_t<A>>;
template <class A>
Delivered<A> Deliver(std::remove_reference_t<A>& a) {
  if constexpr (std::is_pointer_v<Delivered<A>> && !std::is_pointer_v<std::remove_cvref_t<A>>) return &a;
  else return a;
}
template <class... A>
struct EventValue {
  using type = std::tuple<Delivered<A>...>;
};
template <>
struct EventValue<> {
  using type = void;
};
template <class A>
struct EventValue<A> {
  using type = Delivered<A>;
};
}  // namespace detail

// The next raise of an event (that passes the filter). The routine goes on inside that raise,
// as a listener would; the listener is held only while the routine waits, and goes with it
// (owner destroyed or inactive, routine stopped). An event destroyed meanwhile is never raised
// again, so the routine waits on (until its owner ends it) with nothing left dangling.
template <class... Args>
class NextEvent : public SignalAwait<NextEvent<Args...>> {
 public:
  using Value = typename detail::EventValue<Args...>::type;
  using Filter = std::function<bool(Args...)>;
  NextEvent(Event<Args...>& ev, Filter filter) : ev_(&ev), filter_(std::move(filter)) {}

  void Arm(Waker wake) {
    Event<Args...>* ev = std::exchange(ev_, nullptr);
    if (!ev) return;
    sub_ = ev->Listen([this, wake](Args... a) {
      if (got_ || (filter_ && !filter_(a...))) return;
      got_.emplace(detail::Deliver<Args>(a)...);
      sub_.Reset();
      wake();  // last: the routine may end here, and this awaiter with it
    });
  }
  bool Poll(WaitPhase) const { return got_.has_value(); }
  void Disarm() { sub_.Reset(); }
  Value Take() {
    if constexpr (sizeof...(Args) == 1) return std::get<0>(std::move(*got_));
    else if constexpr (sizeof...(Args) > 1) return std::move(*got_);
  }

 private:
  Event<Args...>* ev_;
  Filter filter_;
  std::optional<std::tuple<detail::Delivered<Args>...>> got_;
  Subscription sub_;
};

template <class... Args>
NextEvent<Args...> Next(Event<Args...>& ev, std::type_identity_t<std::function<bool(Args...)>> filter = nullptr) {
  return NextEvent<Args...>(ev, std::move(filter));
}

// co_await yl::FirstOf(a, b, ...) goes on when the first of its waits does and gives that one's
// index (the earlier one when two end together); the others are dropped with it.
//   if (co_await yl::FirstOf(yl::Next(stone->OnSuccessDropEvent), yl::Seconds(10)) == 1) ShowHint();
// Parts: yl::Next, yl::Done, yl::Seconds, yl::SecondsRealtime, yl::Until; an event's arguments
// are not delivered through FirstOf.
template <class... W>
class FirstOfAwait : public SignalAwait<FirstOfAwait<W...>> {
 public:
  explicit FirstOfAwait(W... parts) : parts_(std::move(parts)...) {}
  void Arm(Waker wake) {
    std::apply([&](auto&... p) { (p.Arm(wake), ...); }, parts_);
  }
  bool Poll(WaitPhase ph) {
    if (winner_ < 0) winner_ = Find(ph);
    return winner_ >= 0;
  }
  void Disarm() {
    std::apply([](auto&... p) { (p.Disarm(), ...); }, parts_);
  }
  size_t Take() {
    if (winner_ < 0) winner_ = Find(WaitPhase::Update);  // woken by a part's callback
    return winner_ < 0 ? 0 : size_t(winner_);
  }

 private:
  int Find(WaitPhase ph) {
    int found = -1, i = 0;
    std::apply([&](auto&... p) { ((found < 0 && p.Poll(ph) ? found = i : 0, ++i), ...); }, parts_);
    return found;
  }
  std::tuple<W...> parts_;
  int winner_ = -1;
};

template <class... W>
FirstOfAwait<std::decay_t<W>...> FirstOf(W&&... parts) {
  return FirstOfAwait<std::decay_t<W>...>(std::forward<W>(parts)...);
}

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
