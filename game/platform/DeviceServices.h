#pragma once
// Device facts read once and kept (GameDevicetData), and short system messages (NativeToast).
// On desktop a toast is a small message over the game that fades away by itself.
#include <string>

#include "game/core/DeviceUtility.h"

struct GameDevicetData {
  static int ScreenW();
  static int ScreenH();
  // Scale factor of the global UI canvas, else of any root canvas in the scene. Read before any
  // canvas exists it is 1 and is not kept, so a later read finds the canvas.
  static float CanvasScaleFactor();
  static float CanvasScaleFactorReciprocal();
  static ::RuntimePlatform RuntimePlatform();
  static const std::string& AppStreamingAssetsPath();
  static const std::string& AppPersistentDataPath();
  static const std::string& SystemInfoData();

  // "Not yet read": within max(1e-6 * max(|v|, 1), 8 * smallest positive float) of -1.
  static bool IsUnread(float v);
  // Forget every cached value (tests, a new window).
  static void Reset();
};

class NativeToast {
 public:
  static void ShowShortToast(const std::string& toastText);
  static void ShowLongToast(const std::string& toastText);
  // Seconds a toast stays fully visible.
  static constexpr float kShortSeconds = 2.0f, kLongSeconds = 3.5f;
  // The text of the toast on screen, empty when none (tests, the driver).
  static std::string CurrentText();
};
