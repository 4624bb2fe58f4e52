#pragma once
// Freezing and releasing the hero for the overlay panels. The hero's controller hooks itself in
// (Bind) when it wakes; with no hero in the scene the calls do nothing.
#include <functional>

struct HeroHold {
  static void Bind(std::function<void()> forceStop, std::function<void()> resumeMove, const void* owner);
  // Drops the hooks if `owner` set them.
  static void Unbind(const void* owner);
  static void ForceStop();
  static void ResumeMove();
  static bool IsBound();
};
