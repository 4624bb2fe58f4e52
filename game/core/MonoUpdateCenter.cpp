#include "game/core/MonoUpdateCenter.h"

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(MonoUpdateCenter);

namespace {
yl::Ref<MonoUpdateCenter> gActive;

template <class H> typename MonoUpdateCenter::Entry<H> MakeEntry(H* h) {
  typename MonoUpdateCenter::Entry<H> e{h, {}, false};
  if (auto* o = dynamic_cast<yl::Object*>(h)) {
    e.life = o->Life();
    e.tracked = true;
  }
  return e;
}

template <class H, class F> void Dispatch(std::vector<typename MonoUpdateCenter::Entry<H>>& list, F call) {
  // By index from the end, re-reading the size each step: a handler may remove itself or others.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(list.size())) continue;
    auto& e = list[static_cast<std::size_t>(i)];
    if (e.Dead()) {
      list.erase(list.begin() + i);
      continue;
    }
    call(e.handler);
  }
}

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
  if (gActive.Get() == this) gActive.Reset();
}
