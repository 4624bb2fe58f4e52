#pragma once
// Shared assets by key that outlive their last user for a while: whatever somebody still holds is
// found again, and the most recently used ones are also kept here, newest first, until the bytes
// kept pass the budget. Going back to a scene just left then finds its assets instead of reading
// them again, while memory stays bounded.
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yl {

template <class T>
class RecentCache {
 public:
  // `measure`, when given, tells an asset's bytes now (assets that fill in after they were put, like
  // a clip still decoding); it is asked again whenever the budget is checked.
  explicit RecentCache(size_t budgetBytes, std::function<size_t(const T&)> measure = {})
      : budget_(budgetBytes), measure_(std::move(measure)) {}

  // Held somewhere or kept here; a hit counts as a use. Null when neither.
  std::shared_ptr<T> Find(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return nullptr;
    std::shared_ptr<T> v = it->second.item.lock();
    if (!v) {
      items_.erase(it);
      return nullptr;
    }
    Keep(it, v, it->second.bytes);
    return v;
  }

  // The same without counting as a use.
  std::shared_ptr<T> Peek(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : it->second.item.lock();
  }
  // Keys of what is kept, newest first.
  std::vector<std::string> KeptKeys() const {
    std::vector<std::string> keys;
    for (const Kept& k : kept_) keys.push_back(k.key);
    return keys;
  }

  // Adds (or replaces) `key`, as just used (`bytes` is ignored when the cache measures).
  void Put(const std::string& key, std::shared_ptr<T> v, size_t bytes) {
    if (!v) return;
    auto& e = items_[key];
    if (e.isKept) Unkeep(e);
    e.item = v;
    e.bytes = bytes;
    Keep(items_.find(key), std::move(v), bytes);
  }

  void SetBudget(size_t bytes) {
    budget_ = bytes;
    Trim();
  }
  size_t Budget() const { return budget_; }
  size_t KeptBytes() {
    Measure();
    return keptBytes_;
  }
  size_t KeptCount() const { return kept_.size(); }
  // Lets go of everything kept; what others hold is still found.
  void DropKept() {
    for (auto& [key, e] : items_) e.isKept = false;
    kept_.clear();
    keptBytes_ = 0;
    Forget();
  }
  void Clear() {
    kept_.clear();
    items_.clear();
    keptBytes_ = 0;
  }

 private:
  struct Kept {
    std::string key;
    std::shared_ptr<T> item;
    size_t bytes;
  };
  struct Entry {
    std::weak_ptr<T> item;
    size_t bytes = 0;
    bool isKept = false;
    typename std::list<Kept>::iterator kept;  // valid while isKept
  };
  using Items = std::map<std::string, Entry>;

  void Keep(typename Items::iterator it, std::shared_ptr<T> v, size_t bytes) {
    Entry& e = it->second;
    if (e.isKept) {
      kept_.splice(kept_.begin(), kept_, e.kept);
    } else {
      kept_.push_front({it->first, std::move(v), bytes});
      keptBytes_ += bytes;
      e.kept = kept_.begin();
      e.isKept = true;
    }
    Trim();
  }
  void Unkeep(Entry& e) {
    keptBytes_ -= e.kept->bytes;
    kept_.erase(e.kept);
    e.isKept = false;
  }
  void Measure() {
    if (!measure_) return;
    keptBytes_ = 0;
    for (Kept& k : kept_) keptBytes_ += k.bytes = measure_(*k.item);
  }
  // Oldest first, until the rest fits.
  void Trim() {
    Measure();
    bool dropped = false;
    while (keptBytes_ > budget_ && !kept_.empty()) {
      Kept& last = kept_.back();
      keptBytes_ -= last.bytes;
      items_[last.key].isKept = false;
      kept_.pop_back();
      dropped = true;
    }
    if (dropped) Forget();
  }
  // Entries nobody holds any more.
  void Forget() {
    for (auto it = items_.begin(); it != items_.end();)
      it = !it->second.isKept && it->second.item.expired() ? items_.erase(it) : std::next(it);
  }

  size_t budget_;
  std::function<size_t(const T&)> measure_;
  size_t keptBytes_ = 0;
  std::list<Kept> kept_;
  Items items_;
};

}  // namespace yl
