#pragma once
// Small scheduler for waits the timer facility does not offer. Each request becomes one routine on
// the TimerAction object; destroying that object drops every pending request without running it.
#include <functional>

#include "engine/core/Routine.h"
#include "engine/core/Timer.h"
#include "game/core/MonoSingleton.h"

class TimerAction : public MonoSingleton<TimerAction> {
 public:
  enum class WaitType {
    Frame = 0,
    WaitForEndOfFrame = 1,
    WaitForFixedUpdate = 2,
    WaitForSeconds = 3,
    WaitForSecondsRealtime = 4,
    WaitUntil = 5,
    WaitWhile = 6,
  };
  using Action = std::function<void()>;
  using Predicate = std::function<bool()>;

  void WaitForFrame(Action OnEndCb);
  void WaitForEndFrame(Action OnEndCb);
  void WaitForFixedUpdate(Action OnEndCb);
  void WaitForSeconds(float duartion, Action OnEndCb);
  void WaitForSecondsRealtime(float duartion, Action OnEndCb);
  // The predicate is evaluated once per frame; a null predicate counts as already satisfied.
  void WaitForWaitUntil(Predicate func, Action OnEndCb);
  void WaitForWaitWhile(Predicate func, Action OnEndCb);

  static yl::Routine IETimerToDo(WaitType waitType, Action action, float seconds, Predicate func);
};

// Timers owned by a scene object: they never fire once the owner is destroyed.
struct TimerExtensions {
  static yl::TimerHandle AttachTimer(yl::Component* behaviour, float duration, std::function<void()> onComplete,
                                     std::function<void(float)> onUpdate = nullptr, bool isLooped = false,
                                     bool useRealTime = false) {
    return yl::AttachTimer(behaviour, duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime);
  }
};
