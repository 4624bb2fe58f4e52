/*
 * Runs delayed and repeating callbacks from one shared list of timers. Register adds a timer,
 * TickAll passes the frame's time along the list, and Tick adds it up, runs the callbacks and sets
 * the state. Cancel only marks a timer as done, and TickAll erases it after its walk.
 */
#include "engine/core/Timer.h"

#include <vector>

#include "engine/core/Time.h"

namespace yl {

namespace {
std::vector<std::shared_ptr<Timer>>& List() {
  static std::vector<std::shared_ptr<Timer>> l;
  return l;
}
}  // namespace

std::shared_ptr<Timer> Timer::Register(float duration, std::function<void()> onComplete,
                                       std::function<void(float)> onUpdate, bool looped, bool useRealTime,
                                       Object* owner) {
  auto t = std::make_shared<Timer>();
  t->duration_ = duration;
  t->onComplete_ = std::move(onComplete);
  t->onUpdate_ = std::move(onUpdate);
  t->looped_ = looped;
  t->realTime_ = useRealTime;
  if (owner) {
    // Tells a timer without an owner from one whose owner is gone, since the weak pointer locks to
    // null in both cases.
    t->hasOwner_ = true;
    t->owner_ = owner->Life();
  }
  t->bornFrame_ = Time::frameCount;
  List().push_back(t);
  return t;
}

void Timer::Cancel() {
  if (IsDone()) return;
  state_ = State::Cancelled;
}
void Timer::Pause() {
  if (state_ == State::Running) state_ = State::Paused;
}
void Timer::Resume() {
  if (state_ == State::Paused) state_ = State::Running;
}

bool Timer::Tick(float dt, float unscaledDt) {
  if (IsDone()) return false;
  if (hasOwner_) {
    auto l = owner_.lock();
    if (!l || !l->alive) {
      state_ = State::Dropped;
      return false;
    }
  }
  if (state_ == State::Paused) return true;
  if (bornFrame_ >= Time::frameCount) return true;  // registered this frame
  elapsed_ += realTime_ ? unscaledDt : dt;
  if (onUpdate_) onUpdate_(elapsed_ < duration_ ? elapsed_ : duration_);
  if (IsDone()) return false;  // cancelled from its own progress callback
  if (elapsed_ >= duration_) {
    // The excess is dropped: with a duration of 1, reaching 1.05 restarts at 0, so a loop fires at
    // most once per tick. The state is set before the callback, which may itself cancel the timer.
    if (looped_) elapsed_ = 0;
    else state_ = State::Finished;
    if (onComplete_) onComplete_();
    return looped_ && !IsDone();
  }
  return true;
}

void Timer::TickAll(float dt, float unscaledDt) {
  // Timers registered by callbacks join the list behind the walk and wait for the next frame.
  auto& l = List();
  size_t n = l.size();
  // The second bound matters when a callback calls CancelAll, which empties the list during the
  // walk.
  for (size_t i = 0; i < n && i < l.size(); ++i) {
    // The copy keeps the timer alive if its callback clears or regrows the list.
    auto t = l[i];
    t->Tick(dt, unscaledDt);
  }
  std::erase_if(l, [](const std::shared_ptr<Timer>& t) { return t->IsDone(); });
}

void Timer::CancelAll() {
  for (auto& t : List()) t->Cancel();
  List().clear();
}
void Timer::PauseAll() {
  for (auto& t : List()) t->Pause();
}
void Timer::ResumeAll() {
  for (auto& t : List()) t->Resume();
}
size_t Timer::ActiveCount() { return List().size(); }

}  // namespace yl
