#pragma once
// Frame time as the loop sees it. Game time is scaled by timeScale; real time is not.
#include <cstdint>
#include <random>

namespace yl {

struct Time {
  static inline float deltaTime = 0;          // scaled frame time
  static inline float unscaledDeltaTime = 0;  // real frame time (simulated 1/60 when headless)
  static inline float time = 0;               // scaled time since start
  static inline float unscaledTime = 0;       // real time since start (simulated when headless)
  static inline float realtimeSinceStartup = 0;
  static inline float fixedDeltaTime = 0.02f;
  static inline float fixedTime = 0;
  static inline float timeScale = 1;
  static inline float maximumDeltaTime = 1.f / 3.f;
  static inline int64_t frameCount = 0;
  static inline int targetFrameRate = 60;
  static inline bool inFixedStep = false;
  static void Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
    timeScale = 1;
    frameCount = 0;
  }
};

// The one seedable generator. Float ranges include both ends; int ranges exclude the upper end.
class Random {
 public:
  static void Seed(uint32_t s) { Gen().seed(s); }
  static float Range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1))(Gen());
  }
  static int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(Gen());
  }
  static float Value() { return Range(0.f, 1.f); }
  static std::mt19937& Gen() {
    static std::mt19937 g(12345u);
    return g;
  }
};

}  // namespace yl
