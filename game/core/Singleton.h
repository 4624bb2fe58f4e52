#pragma once
// Plain (non-scene) singleton: created with T's parameterless constructor on first use; two
// threads never create two instances.
#include <atomic>
#include <mutex>

template <class T>
class Singleton {
 public:
  static T* Ins() {
    T* p = instance_.load(std::memory_order_acquire);
    if (!p) {
      std::lock_guard lk(lock_);
      p = instance_.load(std::memory_order_relaxed);
      if (!p) {
        p = new T();
        instance_.store(p, std::memory_order_release);
      }
    }
    return p;
  }

 protected:
  Singleton() = default;

 private:
  inline static std::atomic<T*> instance_{nullptr};
  inline static std::mutex lock_;
};
