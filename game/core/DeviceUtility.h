#pragma once
// Cached facts about the device and build.
#include <functional>
#include <string>

enum class OrientationType { Unknown = 0, Portrait = 1, Landscape = 2 };
enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android };

struct DeviceUtility {
#if defined(__ANDROID__)
  static constexpr bool IsMobile = true;
  static constexpr bool IsStandalone = false;
#else
  static constexpr bool IsMobile = false;
  static constexpr bool IsStandalone = true;
#endif
  static constexpr bool IsEditor = false;
  static RuntimePlatform Platform();

  // Read on first use and kept; -1 until read.
  static int ScreenWidth();
  static int ScreenHeight();
  static OrientationType Orientation();
  static bool IsPad();
  // The rule behind IsPad: the long side is less than 1.7 times the short side.
  static bool IsPadFor(OrientationType o, int width, int height);

  // Where the screen size comes from; by default the renderer's output, else the window size the
  // engine was started with.
  static void SetScreenSizeSource(std::function<void(int& w, int& h)> source);
  // Forget cached screen values (after a resize, and in tests).
  static void ResetScreenCache();

  // The engine's folders (yl::Paths, set from the command line at start).
  static const std::string& StreamingAssetsPath();
  static const std::string& PersistentDataPath();
  static const std::string& DataPath();

  // For the trace header.
  static std::string DeviceName();
  static std::string DeviceModel();
  static std::string OperatingSystem();
  static std::string GraphicsDeviceType();
  static bool SupportsAstc();
};
