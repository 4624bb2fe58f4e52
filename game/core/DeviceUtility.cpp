/*
 * Answers questions about the device: platform, screen size and shape, folders and system names.
 * The size is read once by ReadScreen and cached in a shared State; ScreenWidth, ScreenHeight,
 * Orientation and IsPad all rest on that cache. After a resize they keep giving the old size until
 * ResetScreenCache or SetScreenSizeSource clears it.
 */
#include "game/core/DeviceUtility.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"

namespace {
struct State {
  std::mutex mu;
  // A negative width means not read yet; zero is a valid cached answer.
  int w = -1, h = -1;
  std::function<void(int&, int&)> source;
};
State& S() {
  // Built on the first call, so other static initialisers can use it whatever their order.
  static State s;
  return s;
}

void ReadScreen() {
  auto& s = S();
  std::lock_guard lk(s.mu);
  if (s.w >= 0) return;
  int w = 0, h = 0;
  if (s.source) {
    // Runs with the mutex held, and std::mutex is not recursive: a source must not call back into
    // ScreenWidth, ScreenHeight or the setters here.
    s.source(w, h);
  } else if (auto* rs = yl::RenderSystem::Instance()) {
    // The game's own output: the window, or the off-screen target when headless.
    yl::Vec2 size = rs->OutputSize();
    w = static_cast<int>(size.x);
    h = static_cast<int>(size.y);
  } else {
    w = yl::Engine::Get().Options().width;
    h = yl::Engine::Get().Options().height;
  }
  s.w = w;
  s.h = h;
}

}  // namespace

RuntimePlatform DeviceUtility::Platform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

int DeviceUtility::ScreenWidth() {
  ReadScreen();
  return S().w;
}
int DeviceUtility::ScreenHeight() {
  ReadScreen();
  return S().h;
}

OrientationType DeviceUtility::Orientation() {
  int w = ScreenWidth(), h = ScreenHeight();
  if (w <= 0 || h <= 0) return OrientationType::Unknown;
  // A square screen counts as Landscape.
  return h > w ? OrientationType::Portrait : OrientationType::Landscape;
}

// Long side over short side, below 1.7 for a pad: 2048 x 1536 gives 1.33 and is one, 1920 x 1080
// gives 1.78 and is not. The cast keeps the division from truncating to 1 in both cases.
bool DeviceUtility::IsPadFor(OrientationType o, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (o == OrientationType::Portrait) return static_cast<float>(height) / width < 1.7f;
  if (o == OrientationType::Landscape) return static_cast<float>(width) / height < 1.7f;
  return false;
}

bool DeviceUtility::IsPad() { return IsPadFor(Orientation(), ScreenWidth(), ScreenHeight()); }

void DeviceUtility::SetScreenSizeSource(std::function<void(int&, int&)> source) {
  auto& s = S();
  std::lock_guard lk(s.mu);
  s.source = std::move(source);
  // Drops the cached size, so the next query asks the new source; an empty function brings back
  // the renderer or the engine options.
  s.w = s.h = -1;
}

void DeviceUtility::ResetScreenCache() {
  auto& s = S();
  std::lock_guard lk(s.mu);
  s.w = s.h = -1;
}

const std::string& DeviceUtility::StreamingAssetsPath() { return yl::Paths::streamingAssets; }
const std::string& DeviceUtility::PersistentDataPath() { return yl::Paths::persistentData; }
const std::string& DeviceUtility::DataPath() { return yl::Paths::dataPath; }

std::string DeviceUtility::DeviceName() {
  char buf[256] = {};
  // The last byte stays zero, because gethostname need not terminate a name it had to cut.
  if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "Desktop";
  return buf;
}

std::string DeviceUtility::DeviceModel() {
  utsname u{};
  if (uname(&u) != 0) return "PC";
  return std::string("PC ") + u.machine;
}

std::string DeviceUtility::OperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return SDL_GetPlatform();
  return std::string(u.sysname) + " " + u.release;
}

std::string DeviceUtility::GraphicsDeviceType() {
  // Without the video subsystem there is no driver to name, and the suffix is left out.
  const char* drv = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return std::string("SDL2 renderer") + (drv ? std::string(" (") + drv + ")" : std::string());
}

bool DeviceUtility::SupportsAstc() { return false; }
