#pragma once
// Multicast event. Raising with no listener does nothing; a listener may unsubscribe itself or
// others while being called (removed listeners are not called afterwards in the same raise).
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace yl {

// A listener's hold on an event: dropping it (or Reset) removes the listener, and does nothing
// when the event has gone first. Movable, not copyable.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> drop) : drop_(std::move(drop)) {}
  Subscription(Subscription&& o) noexcept : drop_(std::exchange(o.drop_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      drop_ = std::exchange(o.drop_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (auto d = std::exchange(drop_, nullptr)) d();
  }
  explicit operator bool() const { return bool(drop_); }

 private:
  std::function<void()> drop_;
};

template <typename... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  // Returns an id for Unsubscribe. `owner` lets a whole object drop its listeners at once.
  int Subscribe(Fn fn, const void* owner = nullptr) {
    int id = ++nextId_;
    slots_->push_back({id, owner, std::make_shared<Fn>(std::move(fn))});
    return id;
  }
  int operator+=(Fn fn) { return Subscribe(std::move(fn)); }
  // A listener that goes when the returned hold goes, for listeners on another object's event
  // (either may be destroyed first).
  [[nodiscard]] Subscription Listen(Fn fn) {
    int id = Subscribe(std::move(fn));
    std::weak_ptr<std::vector<Slot>> slots = slots_;
    return Subscription([slots, id] {
      if (auto s = slots.lock()) std::erase_if(*s, [id](const Slot& x) { return x.id == id; });
    });
  }
  void Unsubscribe(int id) {
    std::erase_if(*slots_, [id](const Slot& s) { return s.id == id; });
  }
  void UnsubscribeOwner(const void* owner) {
    if (!owner) return;
    std::erase_if(*slots_, [owner](const Slot& s) { return s.owner == owner; });
  }
  void Clear() { slots_->clear(); }
  bool HasListeners() const { return !slots_->empty(); }
  size_t ListenerCount() const { return slots_->size(); }

  void Invoke(Args... args) const {
    if (slots_->empty()) return;
    // Snapshot ids so listeners added during the raise wait for the next one.
    std::vector<std::pair<int, std::shared_ptr<Fn>>> snap;
    snap.reserve(slots_->size());
    for (auto& s : *slots_) snap.emplace_back(s.id, s.fn);
    auto slots = slots_;  // keeps the list alive if the event's owner dies mid-raise
    for (auto& [id, fn] : snap) {
      bool still = std::any_of(slots->begin(), slots->end(), [id = id](const Slot& s) { return s.id == id; });
      if (still) (*fn)(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Slot {
    int id;
    const void* owner;
    std::shared_ptr<Fn> fn;
  };
  std::shared_ptr<std::vector<Slot>> slots_ = std::make_shared<std::vector<Slot>>();
  int nextId_ = 0;
};

}  // namespace yl
