#pragma once
// The balance's rules without a scene: how far the beam and the lock turn for a difference of
// weights, the solutions remembered on this device, and the progress they may report.
#include <algorithm>
#include <string>
#include <vector>

namespace balance {

constexpr float kMaxTilt = 18;
constexpr const char* kPrefsKey = "BALANCE";
constexpr int kAchievement = 103;

// The beam's angle for left minus right, held to ±18 degrees.
inline float Tilt(int leftMinusRight) {
  return std::clamp(float(leftMinusRight), -kMaxTilt, kMaxTilt);
}
// The lock's angle for a beam angle: 70 degrees fully right-heavy, 110 fully left-heavy.
inline float LockAngle(float tilt) { return (tilt + kMaxTilt) * 10.f / 9.f + 70.f; }

struct Item {
  std::vector<int> right, left;
  bool operator==(const Item& o) const { return right == o.right && left == o.left; }
};

// The "BALANCE" preference: {"items":[{"right":[...],"left":[...]}]}.
struct Record {
  std::vector<Item> items;
  // False (and an empty record) when the text is not a record.
  static bool Parse(const std::string& text, Record& out);
  std::string Json() const;
  bool Has(const Item& i) const { return std::find(items.begin(), items.end(), i) != items.end(); }
};

// The weights of a pan as recorded: ascending, the pan's own starting weight among them.
std::vector<int> Recorded(std::vector<int> weights, int startWeight);

// What to report for the achievement when this device knows `known` solutions: never less than the
// player already has (the preferences may be fresh, or another player's), never past the target
// (progress only unlocks on reaching it exactly). -1 when there is nothing new to report.
inline int ProgressToReport(int current, int known, int target) {
  int p = std::max(current, known);
  if (target > 0) p = std::min(p, target);
  return p == current ? -1 : p;
}

}  // namespace balance
