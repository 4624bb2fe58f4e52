#pragma once
// The night chapter's rules without the scene: what one step of the sun count does to the light,
// the star and the owl and bats, and where the drifting raft is along its river.
#include <cstdint>

namespace wenqing {

constexpr int kSunsAchievement = 110;
constexpr int kSunsForAchievement = 10;

struct ThemeStep {
  int sunCount = 0;
  uint8_t grey = 0;       // tint of the scene's pictures, 0..255
  float intensity = 0;    // the main light
  bool hideStar = false;  // a sun is up: the star leaves the sky
  bool day = false;       // this step brought the first sun up: raise day
  bool reportSuns = false;  // ten or more suns up after a brighter step
  bool night = false;     // no sun left up: raise night
  bool offerStar = false;  // and the strip is short of suns: the star shows again
};

// One step brighter (true) or darker from `sunCount`. `greyAt` and `lightAt` are the curves read
// at the new count × 0.1; `xingInStrip`/`riInStrip` count the strip's "星" and "日" glyphs and
// `sunObjects` the suns the scene holds (only read when no sun is left up).
template <class Grey, class Light>
ThemeStep StepTheme(int sunCount, bool brighter, Grey greyAt, Light lightAt, int xingInStrip, int riInStrip,
                    int sunObjects) {
  ThemeStep s;
  s.sunCount = sunCount + (brighter ? 1 : -1);
  float g = greyAt(s.sunCount * 0.1f);
  int gi = int(g);  // truncated, then taken as a byte
  s.grey = uint8_t(gi < 0 ? 0 : gi > 255 ? 255 : gi);
  s.intensity = lightAt(s.sunCount * 0.1f);
  if (s.sunCount > 0) {
    s.hideStar = true;
    s.day = brighter && s.sunCount == 1;
    s.reportSuns = brighter && s.sunCount >= kSunsForAchievement;
  } else {
    s.night = true;
    s.offerStar = xingInStrip + riInStrip < sunObjects;
  }
  return s;
}

// The raft drifts right along its river and comes back in at the start once past the end; its
// collider is on only inside the river.
constexpr float kRiverStart = 1.26f;
constexpr float kRiverEnd = 26.3f;
inline float WrapRiverX(float x) { return x >= kRiverEnd ? kRiverStart : x; }
inline bool InsideRiver(float x) { return x > kRiverStart && x <= kRiverEnd; }

}  // namespace wenqing
