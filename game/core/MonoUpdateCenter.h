#pragma once
// Central per-frame and per-physics-step dispatcher. Handlers are called newest first; each can
// switch its own calls off (IsPlayUpdate) and stay registered in its place.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

class IGameUpdateHandler {
 public:
  virtual ~IGameUpdateHandler() = default;
  bool IsPlayUpdate = true;
  virtual void RegisterUpdate();
  virtual void OnUpdate(float deltaTime) = 0;
  virtual void UnRegisterUpdate();
};

class IGameFixedUpdateHandler {
 public:
  virtual ~IGameFixedUpdateHandler() = default;
  bool IsPlayFixedUpdate = true;
  virtual void RegisterFixedUpdate();
  virtual void OnFixedUpdate(float fixedDeltaTime) = 0;
  virtual void UnRegisterFixedUpdate();
};

class MonoUpdateCenter : public yl::Component {
 public:
  // The active dispatcher: the most recently created one still alive.
  static MonoUpdateCenter* UpdateCenter();

  // Appends (duplicates allowed). Without an active dispatcher one is created and kept for the run.
  static void AddUpdate(IGameUpdateHandler* handler);
  // Removes the first occurrence; does nothing without an active dispatcher.
  static void RemoveUpdate(IGameUpdateHandler* handler);
  static void AddFixedUpdate(IGameFixedUpdateHandler* handler);
  static void RemoveFixedUpdate(IGameFixedUpdateHandler* handler);

  template <class H> struct Entry {
    H* handler;
    std::uint64_t id;  // one per registration, so duplicates are told apart
    // Set when the handler is an engine object, so a handler destroyed without unregistering is
    // skipped (and dropped) instead of called through a dangling pointer.
    std::weak_ptr<yl::LifeToken> life;
    bool tracked;
    bool Dead() const { return tracked && life.expired(); }
  };
  std::vector<Entry<IGameUpdateHandler>> list_gameUpdates;
  std::vector<Entry<IGameFixedUpdateHandler>> list_gameFixedUpdates;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  static MonoUpdateCenter* Ensure();
};
