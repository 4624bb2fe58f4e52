#pragma once
// Timers: a callback after N seconds (game or real time), optionally looped and owned.
// Advanced once per frame by the loop; a timer registered during a frame first advances on the
// next one. A timer whose owner is destroyed never fires.
#include <functional>
#include <memory>

#include "engine/core/Object.h"

namespace yl {

class Timer {
 public:
  enum class State { Running, Paused, Finished, Cancelled, Dropped };

  void Cancel();
  void Pause();
  void Resume();
  State state() const { return state_; }
  bool IsDone() const { return state_ == State::Finished || state_ == State::Cancelled || state_ == State::Dropped; }
  bool IsPaused() const { return state_ == State::Paused; }
  float Elapsed() const { return elapsed_; }
  float Duration() const { return duration_; }

  static std::shared_ptr<Timer> Register(float duration, std::function<void()> onComplete,
                                         std::function<void(float)> onUpdate = nullptr, bool looped = false,
                                         bool useRealTime = false, Object* owner = nullptr);
  static void CancelAll();
  static void PauseAll();
  static void ResumeAll();
  // The loop's per-frame step.
  static void TickAll(float dt, float unscaledDt);
  static size_t ActiveCount();

 private:
  bool Tick(float dt, float unscaledDt);  // false once it should leave the list
  float duration_ = 0, elapsed_ = 0;
  bool looped_ = false, realTime_ = false, hasOwner_ = false;
  std::weak_ptr<LifeToken> owner_;
  int64_t bornFrame_ = 0;
  State state_ = State::Running;
  std::function<void()> onComplete_;
  std::function<void(float)> onUpdate_;
};

using TimerHandle = std::shared_ptr<Timer>;

inline TimerHandle AttachTimer(Object* owner, float duration, std::function<void()> onComplete,
                               std::function<void(float)> onUpdate = nullptr, bool looped = false,
                               bool useRealTime = false) {
  return Timer::Register(duration, std::move(onComplete), std::move(onUpdate), looped, useRealTime, owner);
}

}  // namespace yl
