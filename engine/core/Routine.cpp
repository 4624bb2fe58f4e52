/*
 * Keeps started coroutines in one shared list and resumes each when its wait is over. Starting a
 * routine runs it to its first wait and lists it only if it is unfinished. The loop's three hooks
 * then walk the list, find the routine that waits at the bottom of each chain of children, and
 * resume it if its wait fits the phase. Events can also resume a routine between walks. While
 * anything is being resumed, stops only mark routines done, and frames are destroyed once the
 * outermost run ends.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace yl {

namespace {

struct Entry {
  RoutineId id;
  Routine::Handle h;
  Component* owner;
  // Tested before owner is touched, since that raw pointer may outlive the component.
  std::weak_ptr<LifeToken> life;
  bool hasOwner;
};

struct State {
  std::vector<Entry> entries;
  RoutineId nextId = 1;
  int64_t endOfFrameCounter = 0;
  int64_t fixedCounter = 0;
  int running = 0;  // > 0 while the scheduler walks the list
  // Holds ids rather than references, because a resumed routine may start others and make the
  // entries vector reallocate.
  std::vector<RoutineId> stopLater;
};

State& S() {
  static State s;
  return s;
}

// The routine that actually waits: the deepest child of the chain.
RoutinePromise* Leaf(Routine::Handle h) {
  RoutinePromise* p = &h.promise();
  while (p->wait == WaitKind::Child && p->child && !p->child->done) p = p->child;
  return p;
}

// Records when the wait began, so that Ready can tell a later frame or step from the current one.
void SetWait(Routine::Handle h, WaitKind k) {
  auto& p = h.promise();
  p.wait = k;
  p.setFrame = Time::frameCount;
  p.setPhase = k == WaitKind::EndOfFrame ? S().endOfFrameCounter : S().fixedCounter;
}

// An inactive object ends the routine for good; it does not pause until the object is active
// again.
bool OwnerGone(const Entry& e) {
  if (!e.hasOwner) return false;
  auto l = e.life.lock();
  if (!l || !l->alive) return true;
  return !e.owner->gameObject() || !e.owner->gameObject()->activeInHierarchy();
}

using Phase = WaitPhase;

bool Ready(RoutinePromise* p, Phase ph) {
  switch (p->wait) {
    case WaitKind::None: return ph == Phase::Update;
    case WaitKind::NextFrame: return ph == Phase::Update && Time::frameCount > p->setFrame;
    case WaitKind::Seconds:
      return ph == Phase::Update && Time::frameCount > p->setFrame && Time::time >= p->until;
    case WaitKind::SecondsRealtime:
      return ph == Phase::Update && Time::frameCount > p->setFrame && Time::unscaledTime >= p->until;
    case WaitKind::Until: return ph == Phase::Update && Time::frameCount > p->setFrame && p->pred && p->pred();
    case WaitKind::While: return ph == Phase::Update && Time::frameCount > p->setFrame && !(p->pred && p->pred());
    case WaitKind::EndOfFrame: return ph == Phase::EndOfFrame && S().endOfFrameCounter >= p->setPhase;
    case WaitKind::FixedStep: return ph == Phase::Fixed && S().fixedCounter > p->setPhase;
    case WaitKind::Child: return false;
    case WaitKind::Signal: return p->signal && p->signal->Ready(ph);
  }
  return false;
}

// The old wait is cleared first because the resumed code sets its next one before suspending.
// Leave p alone after resume(): a finished child's frame may already be gone.
void Resume(RoutinePromise* p) {
  p->wait = WaitKind::None;
  p->pred = nullptr;
  p->signal = nullptr;
  auto h = Routine::Handle::from_promise(*p);
  h.resume();
}

// Ends a stretch of resuming (begun with ++running): once the outermost ends, stops asked for
// meanwhile take effect and finished or orphaned routines go.
void EndRun() {
  auto& s = S();
  --s.running;
  if (s.running == 0) {
    for (RoutineId id : s.stopLater)
      for (auto& e : s.entries)
        if (e.id == id && e.h) { e.h.destroy(); e.h = {}; }
    s.stopLater.clear();
    std::erase_if(s.entries, [](Entry& e) {
      if (!e.h) return true;
      if (e.h.promise().done || OwnerGone(e)) {
        e.h.destroy();
        return true;
      }
      return false;
    });
  }
}

void Walk(Phase ph) {
  auto& s = S();
  ++s.running;
  // Routines started during the walk land past n and are first checked by the next one. Starting
  // one may also reallocate the list, so e must not be used after Resume.
  size_t n = s.entries.size();
  for (size_t i = 0; i < n && i < s.entries.size(); ++i) {
    Entry& e = s.entries[i];
    if (!e.h || e.h.promise().done) continue;
    if (OwnerGone(e)) continue;  // dropped below
    RoutinePromise* leaf = Leaf(e.h);
    if (leaf->done) continue;
    if (Ready(leaf, ph)) {
      Resume(leaf);
    }
  }
  EndRun();
}

}  // namespace

void Waker::operator()() const {
  RoutinePromise* p = p_;
  // A waker kept from an earlier wait does nothing, as the promise no longer points at that
  // awaiter.
  if (!p || p->wait != WaitKind::Signal || p->signal != w_) return;
  RoutinePromise* root = p;
  while (root->parent) root = root->parent;
  auto& s = S();
  auto h = Routine::Handle::from_promise(*root);
  auto it = std::find_if(s.entries.begin(), s.entries.end(), [h](const Entry& e) { return e.h == h; });
  if (it == s.entries.end() || root->done || OwnerGone(*it)) return;
  // Resumed as if by a walk, so that stops it asks for wait until it has suspended again.
  ++s.running;
  Resume(p);
  EndRun();
}

void RoutinePromise::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    LogError("routine ended by exception: {}", e.what());
  } catch (...) {
    LogError("routine ended by an unknown exception");
  }
  // The exception stops here: a parent awaiting this routine goes on as if it had ended normally.
  done = true;
}

bool Routine::Done() const { return !h_ || h_.promise().done; }

void Routine::Destroy() {
  if (h_) h_.destroy();
  h_ = {};
}

bool Routine::await_ready() {
  if (!h_) return true;
  h_.resume();  // a child runs at once, up to its first wait
  // A child that ends in this first stretch has no continuation yet, so the parent simply does not
  // suspend.
  return h_.promise().done;
}

void Routine::await_suspend(std::coroutine_handle<RoutinePromise> parent) {
  auto& pp = parent.promise();
  pp.wait = WaitKind::Child;
  pp.child = &h_.promise();
  h_.promise().parent = &pp;
  h_.promise().continuation = parent;
}

void NextFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::NextFrame); }
void EndOfFrame::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::EndOfFrame); }
void NextFixedStep::await_suspend(Routine::Handle h) const { SetWait(h, WaitKind::FixedStep); }
void Seconds::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::Seconds);
  h.promise().until = Time::time + s;
}
void SecondsRealtime::await_suspend(Routine::Handle h) const {
  SetWait(h, WaitKind::SecondsRealtime);
  h.promise().until = Time::unscaledTime + s;
}
// Inside FirstOf several waits share one promise, so each keeps its own deadline instead of using
// the promise's until.
void Seconds::Arm(Waker) {
  until_ = Time::time + s;
  setFrame_ = Time::frameCount;
}
bool Seconds::Poll(WaitPhase ph) const {
  return ph == WaitPhase::Update && Time::frameCount > setFrame_ && Time::time >= until_;
}
void SecondsRealtime::Arm(Waker) {
  until_ = Time::unscaledTime + s;
  setFrame_ = Time::frameCount;
}
bool SecondsRealtime::Poll(WaitPhase ph) const {
  return ph == WaitPhase::Update && Time::frameCount > setFrame_ && Time::unscaledTime >= until_;
}
void Until::Arm(Waker) { setFrame_ = Time::frameCount; }
bool Until::Poll(WaitPhase ph) const { return ph == WaitPhase::Update && Time::frameCount > setFrame_ && pred && pred(); }
void Until::await_suspend(Routine::Handle h) {
  SetWait(h, WaitKind::Until);
  h.promise().pred = std::move(pred);
}
void While::await_suspend(Routine::Handle h) {
  SetWait(h, WaitKind::While);
  h.promise().pred = std::move(pred);
}

RoutineId StartRoutine(Component* owner, Routine r) {
  // Ownership leaves r here, so each path below must destroy the handle or list it.
  auto h = r.Release();
  if (!h) return 0;
  if (owner && (!owner->IsAlive() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy())) {
    LogError("routine not started: {} is inactive", owner ? owner->name() : "");
    h.destroy();
    return 0;
  }
  auto& s = S();
  RoutineId id = s.nextId++;
  h.resume();
  if (h.promise().done) {
    h.destroy();
    // The id is still returned for a routine that is already over; 0 means it was not started.
    return id;
  }
  Entry e{id, h, owner, owner ? std::weak_ptr<LifeToken>(owner->Life()) : std::weak_ptr<LifeToken>{}, owner != nullptr};
  s.entries.push_back(e);
  return id;
}

void StopRoutine(RoutineId id) {
  auto& s = S();
  if (s.running > 0) {
    // The routine may be stopping itself, and a coroutine must not be destroyed while it is
    // executing.
    s.stopLater.push_back(id);
    for (auto& e : s.entries)
      if (e.id == id && e.h) e.h.promise().done = true;  // skipped for the rest of the walk
    return;
  }
  for (auto& e : s.entries)
    if (e.id == id && e.h) { e.h.destroy(); e.h = {}; }
  std::erase_if(s.entries, [](const Entry& e) { return !e.h; });
}

void StopAllRoutines(Component* owner) {
  // Without this, null would match each routine that has no owner.
  if (!owner) return;
  auto& s = S();
  for (auto& e : s.entries)
    if (e.owner == owner && e.h) {
      if (s.running > 0) {
        s.stopLater.push_back(e.id);
        e.h.promise().done = true;
      } else {
        e.h.destroy();
        e.h = {};
      }
    }
  if (s.running == 0) std::erase_if(s.entries, [](const Entry& e) { return !e.h; });
}

bool IsRoutineRunning(RoutineId id) {
  for (auto& e : S().entries)
    if (e.id == id && e.h && !e.h.promise().done) return true;
  return false;
}

void RoutineScheduler::AfterUpdate() { Walk(Phase::Update); }
void RoutineScheduler::AfterFixedStep() {
  // Counted before the walk: a wait set at 3 is ready at 4, in the next fixed step.
  ++S().fixedCounter;
  Walk(Phase::Fixed);
}
void RoutineScheduler::AfterRender() {
  Walk(Phase::EndOfFrame);
  // Counted after the walk, so a wait set during this frame's update ends in the same frame's
  // walk.
  ++S().endOfFrameCounter;
}
size_t RoutineScheduler::Count() { return S().entries.size(); }
void RoutineScheduler::Clear() {
  auto& s = S();
  for (auto& e : s.entries)
    if (e.h) e.h.destroy();
  // nextId is not reset, so an id from before never matches a later routine.
  s.entries.clear();
}

}  // namespace yl
