#pragma once
// The medicine shop's two small rules, free of the scene so they test on their own.
#include <string>
#include <vector>

namespace yaopu {

constexpr int kThiefAchievement = 102;
constexpr int kPackagesNeeded = 3;
constexpr int kCharsPerPackage = 2;

// The thief's next hiding spot: any of `count` spots but the one it just left (`last`, -1 for
// none). `roll` in [0, 1) picks among the others; with a single spot there is no other to take.
inline int PickSpot(int count, int last, float roll) {
  if (count <= 0) return -1;
  if (count == 1) return 0;
  bool skip = last >= 0 && last < count;
  int choices = skip ? count - 1 : count;
  int i = int(roll * float(choices));
  if (i >= choices) i = choices - 1;
  if (i < 0) i = 0;
  if (skip && i >= last) ++i;
  return i;
}

// One weighing station's tally: a character counts when the station shows its sprite and has
// not counted it yet; the package is made at the second.
struct StationTally {
  std::vector<std::string> names;  // the sprites' names, one per expected character
  std::vector<std::string> counted;

  // The index of the sprite the character lights, or -1 when it does not count.
  int Offer(const std::string& ch) {
    if (Complete()) return -1;
    for (const auto& c : counted)
      if (c == ch) return -1;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == ch) {
        counted.push_back(ch);
        return int(i);
      }
    return -1;
  }
  int Count() const { return int(counted.size()); }
  bool Complete() const { return Count() >= kCharsPerPackage; }
};

}  // namespace yaopu
