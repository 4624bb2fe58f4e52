/*
 * Turns each wait request into a coroutine that suspends once for the chosen wait and then runs
 * the callback. The public methods differ only in the wait type and arguments they pass, and all
 * start the routine on this component.
 */
#include "game/core/TimerAction.h"

YL_REGISTER_COMPONENT(TimerAction);

// Parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's arguments would dangle.
yl::Routine TimerAction::IETimerToDo(WaitType waitType, Action action, float seconds, Predicate func) {
  switch (waitType) {
    case WaitType::Frame: co_await yl::NextFrame{}; break;
    case WaitType::WaitForEndOfFrame: co_await yl::EndOfFrame{}; break;
    case WaitType::WaitForFixedUpdate: co_await yl::NextFixedStep{}; break;
    case WaitType::WaitForSeconds: co_await yl::Seconds(seconds); break;
    case WaitType::WaitForSecondsRealtime: co_await yl::SecondsRealtime(seconds); break;
    case WaitType::WaitUntil:
      // Without a predicate the callback still waits for the next frame, so it doesn't run inside
      // the requesting call.
      if (func) co_await yl::Until(func);
      else co_await yl::NextFrame{};
      break;
    case WaitType::WaitWhile:
      if (func) co_await yl::While(func);
      else co_await yl::NextFrame{};
      break;
  }
  // An empty std::function would throw when called, so a request without a callback just ends.
  if (action) action();
}

void TimerAction::WaitForFrame(Action cb) { yl::StartRoutine(this, IETimerToDo(WaitType::Frame, std::move(cb), 0, {})); }
void TimerAction::WaitForEndFrame(Action cb) {
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitForEndOfFrame, std::move(cb), 0, {}));
}
void TimerAction::WaitForFixedUpdate(Action cb) {
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitForFixedUpdate, std::move(cb), 0, {}));
}
void TimerAction::WaitForSeconds(float duartion, Action cb) {
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitForSeconds, std::move(cb), duartion, {}));
}
void TimerAction::WaitForSecondsRealtime(float duartion, Action cb) {
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitForSecondsRealtime, std::move(cb), duartion, {}));
}
void TimerAction::WaitForWaitUntil(Predicate func, Action cb) {
  // The 0 fills the seconds parameter, which predicate waits don't read.
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitUntil, std::move(cb), 0, std::move(func)));
}
void TimerAction::WaitForWaitWhile(Predicate func, Action cb) {
  yl::StartRoutine(this, IETimerToDo(WaitType::WaitWhile, std::move(cb), 0, std::move(func)));
}
