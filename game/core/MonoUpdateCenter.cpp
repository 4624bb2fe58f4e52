/*
 * Runs registered handlers from the engine's per-frame and physics-step callbacks. Registration
 * goes through static calls that wrap the handler in an entry and append it to a list on the
 * active center; removal searches that same center. Update and FixedUpdate then hand their list to
 * one shared dispatch routine, which tolerates lists changing while handlers run.
 */
#include "game/core/MonoUpdateCenter.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(MonoUpdateCenter);

namespace {
yl::Ref<MonoUpdateCenter> gActive;
std::uint64_t gNextId = 1;

// The cast crosses from the handler interface to yl::Object at run time. A handler that isn't an
// engine object stays untracked and never counts as dead, so it must unregister before it is
// destroyed.
template <class H> typename MonoUpdateCenter::Entry<H> MakeEntry(H* h) {
  typename MonoUpdateCenter::Entry<H> e{h, gNextId++, {}, false};
  if (auto* o = dynamic_cast<yl::Object*>(h)) {
    e.life = o->Life();
    e.tracked = true;
  }
  return e;
}

template <class H, class F> void Dispatch(std::vector<typename MonoUpdateCenter::Entry<H>>& list, F call) {
  // Newest first over the registrations present when the pass began. A registration removed
  // during the pass is not called afterwards; one added during the pass waits for the next.
  std::vector<std::uint64_t> ids;
  ids.reserve(list.size());
  // Ids are copied because a handler may add or remove entries, which moves or reallocates the
  // vector. With ids 1, 2, 3, entry 3 runs first; if it removes 2, the lookup misses and 1 is
  // next.
  for (auto& e : list) ids.push_back(e.id);
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == *id; });
    if (it == list.end()) continue;
    if (it->Dead()) {
      list.erase(it);
      continue;
    }
    // The iterator must not be used after this call, since the handler may have changed the list.
    call(it->handler);
  }
}

// Takes out the oldest of duplicate registrations, so the newer one keeps its earlier turn in the
// pass.
template <class H> void RemoveFirst(std::vector<typename MonoUpdateCenter::Entry<H>>& list, H* h) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->handler == h) {
      list.erase(it);
      return;
    }
}
}  // namespace

void IGameUpdateHandler::RegisterUpdate() { MonoUpdateCenter::AddUpdate(this); }
void IGameUpdateHandler::UnRegisterUpdate() { MonoUpdateCenter::RemoveUpdate(this); }
void IGameFixedUpdateHandler::RegisterFixedUpdate() { MonoUpdateCenter::AddFixedUpdate(this); }
void IGameFixedUpdateHandler::UnRegisterFixedUpdate() { MonoUpdateCenter::RemoveFixedUpdate(this); }

MonoUpdateCenter* MonoUpdateCenter::UpdateCenter() { return gActive.Get(); }

MonoUpdateCenter* MonoUpdateCenter::Ensure() {
  if (auto* c = gActive.Get()) return c;
  LLog::LogWarning("MonoUpdateCenter: 没有活动的更新中心, 创建一个常驻的");
  auto* go = yl::GameObject::Create("[MonoUpdateCenter]");
  yl::DontDestroyOnLoad(go);
  auto* c = go->AddComponent<MonoUpdateCenter>();
  gActive = c;  // in case Awake has not run yet
  return c;
}

void MonoUpdateCenter::AddUpdate(IGameUpdateHandler* handler) {
  if (handler) Ensure()->list_gameUpdates.push_back(MakeEntry(handler));
}
void MonoUpdateCenter::RemoveUpdate(IGameUpdateHandler* handler) {
  if (auto* c = gActive.Get()) RemoveFirst(c->list_gameUpdates, handler);
}
void MonoUpdateCenter::AddFixedUpdate(IGameFixedUpdateHandler* handler) {
  if (handler) Ensure()->list_gameFixedUpdates.push_back(MakeEntry(handler));
}
void MonoUpdateCenter::RemoveFixedUpdate(IGameFixedUpdateHandler* handler) {
  if (auto* c = gActive.Get()) RemoveFirst(c->list_gameFixedUpdates, handler);
}

// The center that woke last receives later registrations; existing lists are not carried over.
void MonoUpdateCenter::Awake() { gActive = this; }

void MonoUpdateCenter::Update() {
  float dt = yl::Time::deltaTime;
  Dispatch<IGameUpdateHandler>(list_gameUpdates, [dt](IGameUpdateHandler* h) {
    if (h->IsPlayUpdate) h->OnUpdate(dt);
  });
}

void MonoUpdateCenter::FixedUpdate() {
  float dt = yl::Time::fixedDeltaTime;
  Dispatch<IGameFixedUpdateHandler>(list_gameFixedUpdates, [dt](IGameFixedUpdateHandler* h) {
    if (h->IsPlayFixedUpdate) h->OnFixedUpdate(dt);
  });
}

void MonoUpdateCenter::OnDestroy() {
  list_gameUpdates.clear();
  list_gameFixedUpdates.clear();
  // An older center being destroyed must leave a newer active one in place.
  if (gActive.Get() == this) gActive.Reset();
}
