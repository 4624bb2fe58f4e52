/*
 * Holds one shared set of hooks: a later Bind replaces the earlier one, whose owner can then no
 * longer unbind it.
 */
#include "game/ui/HeroHold.h"

namespace {
struct Hooks {
  std::function<void()> stop, resume;
  const void* owner = nullptr;
};
Hooks& H() {
  static Hooks h;
  return h;
}
}  // namespace

void HeroHold::Bind(std::function<void()> forceStop, std::function<void()> resumeMove, const void* owner) {
  H() = {std::move(forceStop), std::move(resumeMove), owner};
}

void HeroHold::Unbind(const void* owner) {
  if (H().owner == owner) H() = {};
}

void HeroHold::ForceStop() {
  // Calls a copy, so the hook may rebind or unbind while it runs.
  if (auto f = H().stop) f();
}

void HeroHold::ResumeMove() {
  if (auto f = H().resume) f();
}

bool HeroHold::IsBound() { return H().owner != nullptr; }
