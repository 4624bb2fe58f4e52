#pragma once
// The window and the renderer. One RenderSystem per run, added to the Engine first:
//   yl::Engine::Get().AddSystem(std::make_unique<yl::RenderSystem>());
// With a display it opens a resizable, high-DPI window with an accelerated renderer; when the
// engine is headless it draws with SDL's software renderer into an off-screen surface (no display
// or window needed), so screenshots and pixel checks work the same.
//
// Events: BeginFrame is the ONE place where SDL events are pumped. Each event is handed to
// `sdlEvent` listeners first (the input layer subscribes there), then the system handles quit,
// window and application events itself (pause/quit notifications, resize, fullscreen keys).
// Events pushed with SDL_PushEvent (automation) go through the same path.
//
// Frame: Render draws every camera (rising depth) with the world renderers sorted, composites
// the 2D light map over the world, then the overlay passes (the UI) in their order, then takes
// pending screenshots and presents.
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/render/DrawList.h"

namespace yl {

struct WindowSettings {
  std::string title = "Yenlo";
  int width = 0, height = 0;         // 0: the engine options' size
  int minWidth = 640, minHeight = 360;
  bool fullscreen = false;
  bool vsync = true;
  // Keys that toggle fullscreen, as SDL key names with optional "Alt+", "Ctrl+", "Shift+".
  std::vector<std::string> fullscreenKeys = {"F11", "Alt+Return"};
};

struct FrameStats {
  int drawCalls = 0;     // SDL_RenderGeometry/Copy calls in the last frame
  int worldItems = 0;    // renderers drawn
  int vertices = 0;
};

class RenderSystem : public System {
 public:
  explicit RenderSystem(WindowSettings s = {});
  ~RenderSystem() override;
  static RenderSystem* Instance();  // the live one, or null

  const char* Name() const override { return "render"; }
  void Init() override;
  void BeginFrame() override;
  void Render() override;
  void Shutdown() override;

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }  // null when headless
  bool IsSoftware() const { return software_; }
  // Render output in pixels (the drawable; larger than the window on high-DPI screens).
  Vec2 OutputSize() const;
  // Window points -> output pixels (mouse events come in window points).
  Vec2 WindowToPixels(Vec2 p) const;
  float PixelDensity() const;

  // Screen sleep while the game runs (the game keeps the screen awake by default settings).
  void SetScreenSaverEnabled(bool on);
  void SetVSync(bool on);
  void SetFullscreen(bool on);
  bool IsFullscreen() const { return fullscreen_; }
  // Headless: the off-screen size; windowed: resizes the window.
  void SetSize(int w, int h);
  const WindowSettings& Settings() const { return settings_; }

  Event<const SDL_Event&> sdlEvent;
  Event<Vec2> resized;  // new output size in pixels

  // Overlay passes (UI canvases, debug text) run after the world, lowest order first, and push
  // screen-pixel triangles into the given list. Returns an id for RemoveOverlay.
  int AddOverlay(int order, std::function<void(DrawList&)> fn, const void* owner = nullptr);
  void RemoveOverlay(int id);
  void RemoveOverlaysOf(const void* owner);
  // Renderers an overlay pass draws itself (an object held over the UI): the next world pass
  // leaves them out, then forgets them, so a pass that stops drawing them gives them back.
  void LeaveOutOfNextWorldPass(std::vector<const class Renderer*> renderers) { leftOut_ = std::move(renderers); }

  // Reads the current frame back (after the last Render), RGBA32; caller frees. Null on failure.
  SDL_Surface* ReadPixels() const;
  // Saves the last rendered frame as PNG; false (and a log line) on failure.
  bool SaveScreenshot(const std::string& path) const;
  // Captures the screen at the end of the next Render, then calls back with the picture.
  void CaptureNextFrame(std::function<void(TexturePtr)> cb);
  // A blurred copy of the last frame, scaled down by `downscale` (panel backgrounds).
  TexturePtr BlurredSnapshot(int radius = 6, int downscale = 4) const;

  // Long headless runs may skip painting frames nobody looks at (the draw lists are still
  // built); pictures of the screen (screenshots, captures, snapshots) then draw the current
  // frame on demand.
  void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
  bool DrawsEveryFrame() const { return drawEveryFrame_; }

  const FrameStats& Stats() const { return stats_; }
  // What the last frame drew: the last camera's world list and the overlays' list (benches
  // replay them to compare against drawing the same triangles bare).
  const DrawList& WorldList() const { return world_; }
  const DrawList& OverlayList() const { return overlay_; }
  // Draws one frame right now (tests and tools; the loop calls Render itself).
  void RenderNow() { Render(); }

 private:
  void HandleEvent(const SDL_Event& e);
  bool MatchesFullscreenKey(const SDL_KeyboardEvent& k) const;
  void DrawFrame(bool submit = true);  // cameras, lights and overlays, without presenting
  void DrawCameras(bool submit);  // submit false: build the lists, paint nothing
  void DrawLights(const class Camera& cam);
  WindowSettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  bool software_ = false, fullscreen_ = false, ownsSdl_ = false, drawEveryFrame_ = true;
  struct Overlay {
    int id, order;
    std::function<void(DrawList&)> fn;
    const void* owner;
  };
  std::vector<Overlay> overlays_;
  int nextOverlay_ = 0;
  std::vector<std::function<void(TexturePtr)>> captures_;
  DrawList world_, overlay_;
  std::vector<const class Renderer*> leftOut_;
  TexturePtr lightMap_;
  FrameStats stats_;
};

// The renderer used to create native textures (null before the render system starts).
SDL_Renderer* CurrentRenderer();
uint64_t RendererGeneration();

// Screenshot/picture helpers that work on any surface or texture with CPU pixels.
bool SavePng(SDL_Surface* s, const std::string& path);
// The PNG file's bytes (fast settings; without alpha when every pixel is opaque). False on failure.
bool EncodePng(const SDL_Surface* s, std::vector<uint8_t>& out);
// PNG for a texture with CPU pixels, or JPEG when isPng is false; replaces an existing file.
bool SaveTexture(const Texture* t, const std::string& path, bool isPng = true);
// Box blur in place (three passes approximate a Gaussian), RGBA32 surfaces.
void BlurSurface(SDL_Surface* s, int radius);

}  // namespace yl
