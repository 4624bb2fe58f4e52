/*
 * Owns the SDL window and renderer, pumps events, and paints each frame. BeginFrame hands events
 * out; Render then lets each enabled camera collect, cull, sort and emit its renderers, applies 2D
 * lighting after the main camera, and draws overlays on top. Without a window the same path paints
 * into a memory surface, which serves screenshots and headless runs. Textures hold copies tied to
 * the renderer, so they have to be released before it is destroyed or replaced.
 */
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light2D.h"
#include "engine/render/Renderer.h"

namespace yl {

namespace {
RenderSystem* g_instance = nullptr;
SDL_Renderer* g_renderer = nullptr;
// Rises whenever the renderer is set up, replaced or destroyed, so a remembered number that
// differs means the renderer is no longer the same one.
uint64_t g_generation = 1;
}  // namespace

SDL_Renderer* CurrentRenderer() { return g_renderer; }
uint64_t RendererGeneration() { return g_generation; }

RenderSystem::RenderSystem(WindowSettings s) : settings_(std::move(s)) {}
RenderSystem::~RenderSystem() {
  Shutdown();
}
RenderSystem* RenderSystem::Instance() { return g_instance; }

// Tries an accelerated window, then a software renderer in that window, and last an off-screen
// surface. A call while a renderer exists does nothing.
void RenderSystem::Init() {
  if (renderer_) return;
  // Pictures only the old scene used go with it (each is held twice: pixels and the renderer's copy).
  World::Get().sceneLoaded.Subscribe([](const std::string&) { Textures::UnloadUnused(); }, this);
  // A scene's pictures decode side by side before its components ask for them one by one.
  static bool prefetching = false;
  // The hook is added without an owner and Shutdown does not take it out, so the static flag stops
  // a second Init from adding it again.
  if (!prefetching) {
    prefetching = true;
    SceneLoader::AddReferenceHook([](const std::vector<std::string>& texts) { Textures::Prefetch(texts); });
  }
  bool headless = Engine::Get().Headless();
  // Has to be set before video starts. A driver named in the environment keeps precedence.
  if (headless && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // ownsSdl_ records that video was started here, so Shutdown quits only what Init began. When
    // video is unavailable, events alone are started so that polling still works.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) ownsSdl_ = true;
    else if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) LogError("SDL events: {}", SDL_GetError());
  }
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The system's own settings win over the engine options, and 1280 by 720 fills in for whatever
  // is still not positive.
  int w = settings_.width > 0 ? settings_.width : Engine::Get().Options().width;
  int h = settings_.height > 0 ? settings_.height : Engine::Get().Options().height;
  if (w <= 0) w = 1280;
  if (h <= 0) h = 720;
  if (!headless && SDL_WasInit(SDL_INIT_VIDEO)) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_) {
      SDL_SetWindowMinimumSize(window_, settings_.minWidth, settings_.minHeight);
      fullscreen_ = settings_.fullscreen;
      Uint32 rf = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
      if (settings_.vsync) rf |= SDL_RENDERER_PRESENTVSYNC;
      renderer_ = SDL_CreateRenderer(window_, -1, rf);
      if (!renderer_) {
        LogWarn("no accelerated renderer ({}), drawing in software", SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        software_ = true;
      }
    } else {
      LogWarn("no window ({}), drawing off screen", SDL_GetError());
    }
  }
  // Reached when headless, when no window could be made, and when both window renderers failed; in
  // the last case the window is dropped so that window_ always implies a renderer drawing to it.
  if (!renderer_) {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = offscreen_ ? SDL_CreateSoftwareRenderer(offscreen_) : nullptr;
    software_ = true;
    if (!renderer_) LogError("software renderer: {}", SDL_GetError());
  }
  if (renderer_) {
    SDL_RendererInfo info{};
    // SDL may hand out a software renderer without being asked for one, so its flags decide, not
    // the path taken above.
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) software_ = true;
  }
  DrawList::SetSoftwareQuadFixes(software_);
  ++g_generation;
  g_renderer = renderer_;
  g_instance = this;
}

// The order matters: textures belong to the renderer, and the renderer draws to the window or
// surface, so each goes before what it depends on. A repeated call, such as the destructor's after
// an explicit one, finds nothing left and returns early.
void RenderSystem::Shutdown() {
  World::Get().sceneLoaded.UnsubscribeOwner(this);
  if (!renderer_ && !window_ && !offscreen_) {
    if (g_instance == this) g_instance = nullptr;
    return;
  }
  lightMap_.reset();
  Texture::ReleaseAllNatives();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (offscreen_) SDL_FreeSurface(offscreen_);
  renderer_ = nullptr;
  window_ = nullptr;
  offscreen_ = nullptr;
  if (g_renderer) g_renderer = nullptr;
  ++g_generation;
  if (g_instance == this) g_instance = nullptr;
  if (ownsSdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  ownsSdl_ = false;
}

// Measured in pixels, not window units. The fixed fallback keeps callers that divide by the size
// away from zero.
Vec2 RenderSystem::OutputSize() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return {float(w), float(h)};
  return {1280, 720};
}

// On a high-density display a 1280 wide window with 2560 pixels of output gives 2. Off screen,
// units and pixels are the same.
float RenderSystem::PixelDensity() const {
  if (!window_) return 1;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return ww > 0 ? OutputSize().x / float(ww) : 1;
}

Vec2 RenderSystem::WindowToPixels(Vec2 p) const { return p * PixelDensity(); }

void RenderSystem::SetScreenSaverEnabled(bool on) {
  if (on) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

void RenderSystem::SetVSync(bool on) {
  settings_.vsync = on;
  if (renderer_ && window_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

void RenderSystem::SetFullscreen(bool on) {
  fullscreen_ = on;
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// A window reports its new size through the event that HandleEvent turns into `resized`. An
// off-screen surface cannot grow, so surface and renderer are made anew and `resized` is raised
// here.
void RenderSystem::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (window_) {
    SDL_SetWindowSize(window_, w, h);
    return;
  }
  if (!offscreen_) return;
  lightMap_.reset();
  Texture::ReleaseAllNatives();
  SDL_DestroyRenderer(renderer_);
  SDL_FreeSurface(offscreen_);
  offscreen_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  renderer_ = offscreen_ ? SDL_CreateSoftwareRenderer(offscreen_) : nullptr;
  ++g_generation;
  g_renderer = renderer_;
  resized.Invoke(OutputSize());
}

void RenderSystem::BeginFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Subscribers see each event before the system reacts to it, so during a size change they run
    // ahead of the `resized` listeners.
    sdlEvent.Invoke(e);
    HandleEvent(e);
  }
}

// The last part of a combo is the key and the parts before it are modifiers that must all be held:
// "Alt+Return" needs Return with either Alt key. Further held modifiers do not prevent a match,
// but an unknown modifier name makes the combo fail.
bool RenderSystem::MatchesFullscreenKey(const SDL_KeyboardEvent& k) const {
  for (const std::string& combo : settings_.fullscreenKeys) {
    std::vector<std::string> parts;
    std::stringstream ss(combo);
    for (std::string p; std::getline(ss, p, '+');) parts.push_back(p);
    if (parts.empty()) continue;
    SDL_Keycode key = SDL_GetKeyFromName(parts.back().c_str());
    if (key == SDLK_UNKNOWN || key != k.keysym.sym) continue;
    bool ok = true;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      const std::string& m = parts[i];
      Uint16 need = m == "Alt" ? KMOD_ALT : m == "Ctrl" ? KMOD_CTRL : m == "Shift" ? KMOD_SHIFT : m == "Gui" ? KMOD_GUI : 0;
      if (!need || !(k.keysym.mod & need)) ok = false;
    }
    if (ok) return true;
  }
  return false;
}

void RenderSystem::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Engine::Get().Quit(); break;
    case SDL_APP_TERMINATING: Engine::Get().Quit(); break;
    case SDL_APP_WILLENTERBACKGROUND: Engine::Get().NotifyPause(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Engine::Get().NotifyPause(false); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Engine::Get().NotifyPause(true);
      else if (e.window.event == SDL_WINDOWEVENT_RESTORED) Engine::Get().NotifyPause(false);
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized.Invoke(OutputSize());
      break;
    case SDL_RENDER_DEVICE_RESET:
      // every texture of the renderer is gone (lost device): make them again from their pixels
      lightMap_.reset();
      Texture::ReleaseAllNatives();
      break;
    case SDL_KEYDOWN:
      // Key repeats are ignored, or holding the combo would flip the mode back and forth.
      if (!e.key.repeat && MatchesFullscreenKey(e.key)) SetFullscreen(!fullscreen_);
      break;
    default: break;
  }
}

int RenderSystem::AddOverlay(int order, std::function<void(DrawList&)> fn, const void* owner) {
  int id = ++nextOverlay_;
  overlays_.push_back({id, order, std::move(fn), owner});
  // Lower orders are drawn first and end up underneath; the stable sort keeps equal orders in the
  // sequence they were added.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
  return id;
}
void RenderSystem::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}
void RenderSystem::RemoveOverlaysOf(const void* owner) {
  // A null owner is ignored, since it would match each overlay added without one.
  if (owner) std::erase_if(overlays_, [owner](const Overlay& o) { return o.owner == owner; });
}

// With submit false the renderers still emit and the item and vertex counts still rise, but
// nothing is painted.
void RenderSystem::DrawCameras(bool submit) {
  if (submit) SDL_SetRenderTarget(renderer_, nullptr);
  auto cams = Camera::AllEnabled();
  if (cams.empty() && submit) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  std::vector<Renderer*> all;
  // The exclusions hold for one pass only: they are taken out here, and the list is cleared for
  // the next.
  const auto leftOut = std::move(leftOut_);
  leftOut_.clear();
  for (Renderer* r : FindObjectsOfType<Renderer>()) {
    r->isVisible = false;
    if (!r->IsActiveAndEnabled()) continue;
    if (!leftOut.empty() && std::find(leftOut.begin(), leftOut.end(), r) != leftOut.end()) continue;
    all.push_back(r);
  }
  Camera* mainCam = Camera::main();
  bool first = true;
  Vec2 out = OutputSize();
  for (Camera* cam : cams) {
    // The first camera clears whatever its flags say, because the target may still hold an earlier
    // frame. Later ones clear only for SolidColor and otherwise draw over what is there.
    if ((cam->clearFlags == CameraClear::SolidColor || first) && submit) {
      SDL_Color c = ToSdlColor(cam->backgroundColor);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
      SDL_RenderClear(renderer_);
    }
    first = false;
    Rect view = cam->WorldView();
    std::vector<Renderer*> vis;
    for (Renderer* r : all) {
      // Each layer is one bit of the mask: layer 3 tests bit value 8. Masking with 31 keeps the
      // shift within the 32 bits.
      if (!(cam->cullingMask & (1u << (r->gameObject()->layer() & 31)))) continue;
      Rect b = r->WorldBounds();
      // Bounds without a positive width count as unknown, so such a renderer is kept rather than
      // culled.
      if (b.w > 0 && !b.Overlaps(view)) continue;
      vis.push_back(r);
    }
    SortRenderers(vis);
    RenderContext ctx;
    ctx.list = &world_;
    ctx.camera = cam;
    ctx.screenSize = out;
    ctx.pixelsPerUnit = cam->PixelsPerUnit();
    ctx.worldToScreen = cam->WorldToScreenMatrix();
    ctx.time = Time::time;
    world_.Clear();
    world_.SetView(Rect{0, 0, out.x, out.y});
    for (Renderer* r : vis) {
      r->Emit(ctx);
      r->isVisible = true;
    }
    stats_.worldItems += int(vis.size());
    stats_.vertices += int(world_.VertexCount());
    if (!submit) continue;
    stats_.drawCalls += world_.Submit(renderer_);
    // Lighting multiplies what is on screen so far, so cameras drawn after the main one stay
    // unlit.
    if (cam == mainCam) DrawLights(*cam);
  }
}

// Starts from the sum of the global lights, adds point and sprite lights into a light map, and
// multiplies the screen by it. With no enabled lights the picture stays at full brightness instead
// of turning black.
void RenderSystem::DrawLights(const Camera& cam) {
  std::vector<Light2D*> lights;
  for (Light2D* l : FindObjectsOfType<Light2D>())
    if (l->IsActiveAndEnabled()) lights.push_back(l);
  if (lights.empty()) return;
  Color ambient = Color::Black();
  bool onlyGlobal = true;
  for (Light2D* l : lights) {
    if (l->lightType == LightType::Global) ambient = ambient + l->color * l->intensity;
    else onlyGlobal = false;
  }
  // Full light from global lights alone changes nothing: no light map to fill and multiply.
  if (onlyGlobal && ambient.r >= 1 && ambient.g >= 1 && ambient.b >= 1) return;
  Vec2 out = OutputSize();
  SDL_Color a = ToSdlColor(ambient);
  // Global light alone is one colour everywhere: the screen is multiplied by it directly, with no
  // light map filled and stretched over it (the same sums, so the same pixels).
  if (onlyGlobal) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_MOD);
    SDL_SetRenderDrawColor(renderer_, a.r, a.g, a.b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    stats_.drawCalls += 1;
    return;
  }
  // half resolution: light is smooth, and the software renderer pays per pixel
  int lw = std::max(1, int(out.x) / 2), lh = std::max(1, int(out.y) / 2);
  // Kept between frames and remade only when the output size changes or its native texture has
  // been released.
  if (!lightMap_ || lightMap_->width() != lw || lightMap_->height() != lh || !lightMap_->Native())
    lightMap_ = Texture::RenderTarget(lw, lh, "light map");
  if (!lightMap_) return;
  DrawList dl;
  float scale = float(lw) / out.x;
  // Lights are placed with the camera's own matrix, then shrunk to the map: a 1280 wide output has
  // a 640 wide map and a scale of 0.5.
  Affine toMap = Affine{scale, 0, 0, scale, 0, 0} * cam.WorldToScreenMatrix();
  float ppu = cam.PixelsPerUnit() * scale;
  for (Light2D* l : lights) {
    Color c = l->color * l->intensity;
    c.a = 1;
    if (l->lightType == LightType::Point) {
      Vec2 centre = toMap.Apply(l->transform()->position().xy());
      // The inner radius is held within 0..outer, so rings never run inwards.
      float ro = std::max(0.f, l->pointLightOuterRadius) * ppu, ri = std::clamp(l->pointLightInnerRadius * ppu, 0.f, ro);
      if (ro <= 0) continue;
      // rings from the inner radius out: brightness follows the same falloff as LightAt
      const int seg = 40, rings = 6;
      std::vector<SDL_Vertex> v;
      std::vector<int> idx;
      SDL_Vertex cv{{centre.x, centre.y}, ToSdlColor(c), {0, 0}};
      v.push_back(cv);
      for (int k = 0; k <= rings; ++k) {
        float f = float(k) / rings;
        // Ring radii step evenly from inner to outer: with 10 and 40, ring 3 of 6 lies at 25.
        // Dividing by ppu turns map pixels back into world units, which LightAt takes.
        float rad = ri + (ro - ri) * f;
        Color rc = l->LightAt(l->transform()->position().xy() + Vec2{rad / ppu, 0});
        rc.a = 1;
        for (int s = 0; s < seg; ++s) {
          float a = 2 * kPi * s / seg;
          v.push_back({{centre.x + std::cos(a) * rad, centre.y + std::sin(a) * rad}, ToSdlColor(rc), {0, 0}});
        }
      }
      for (int s = 0; s < seg; ++s) {
        // A fan from vertex 0 fills the inner disc. The modulo closes the circle: segment 39 joins
        // vertex 40 to vertex 1.
        int a = 1 + s, b = 1 + (s + 1) % seg;
        idx.insert(idx.end(), {0, a, b});
      }
      for (int k = 0; k < rings; ++k)
        for (int s = 0; s < seg; ++s) {
          // Vertex s of ring k sits at 1 + 40k + s, so adding seg gives the same angle one ring
          // further out; two triangles fill each cell between them.
          int a = 1 + k * seg + s, b = 1 + k * seg + (s + 1) % seg;
          int a2 = a + seg, b2 = b + seg;
          idx.insert(idx.end(), {a, a2, b2, a, b2, b});
        }
      dl.AddMesh(nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()), BlendMode::Additive);
    } else if (l->lightType == LightType::Sprite && l->sprite.valid()) {
      const Sprite& sp = l->sprite;
      Vec2 sz = sp.WorldSize();
      Affine m = toMap * l->transform()->WorldMatrix();
      Rect L{-sp.pivot.x * sz.x, -sp.pivot.y * sz.y, sz.x, sz.y};
      // Corners start at the top left. Local y points up and UVs run down, so the upper edge L.y +
      // L.h pairs with u.y.
      Vec2 pos[4] = {m.Apply({L.x, L.y + L.h}), m.Apply({L.x + L.w, L.y + L.h}), m.Apply({L.x + L.w, L.y}), m.Apply({L.x, L.y})};
      float tw = float(sp.texture->width()), th = float(sp.texture->height());
      Rect u{sp.rect.x / tw, sp.rect.y / th, sp.rect.w / tw, sp.rect.h / th};
      Vec2 uv[4] = {{u.x, u.y}, {u.x + u.w, u.y}, {u.x + u.w, u.y + u.h}, {u.x, u.y + u.h}};
      Color col[4] = {c, c, c, c};
      dl.AddQuad(sp.texture, pos, uv, col, BlendMode::Additive);
    }
  }
  // The map is cleared to the ambient colour and lights add to it. The target must return to the
  // screen before the map is drawn; linear scaling hides its half resolution.
  SDL_SetRenderTarget(renderer_, lightMap_->Native());
  SDL_SetRenderDrawColor(renderer_, a.r, a.g, a.b, 255);
  SDL_RenderClear(renderer_);
  stats_.drawCalls += dl.Submit(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetTextureScaleMode(lightMap_->Native(), SDL_ScaleModeLinear);
  DrawList over;
  over.AddQuad(lightMap_, {0, 0, out.x, out.y}, {0, 0, 1, 1}, Color::White(), BlendMode::Multiply);
  stats_.drawCalls += over.Submit(renderer_);
}

// Statistics restart here, so they describe the latest pass, including one made only for a
// screenshot. Overlays come after all cameras and are therefore not dimmed by lights.
void RenderSystem::DrawFrame(bool submit) {
  stats_ = {};
  DrawCameras(submit);
  overlay_.Clear();
  overlay_.SetView(Rect{0, 0, OutputSize().x, OutputSize().y});
  auto passes = overlays_;  // a pass may add or remove overlays
  for (auto& o : passes) o.fn(overlay_);
  stats_.vertices += int(overlay_.VertexCount());
  if (submit) stats_.drawCalls += overlay_.Submit(renderer_);
}

void RenderSystem::Render() {
  if (!renderer_) return;
  // A skipped frame still builds its lists (renderers and UI passes run as always); only the
  // pixels are left unpainted.
  bool paint = drawEveryFrame_ || !captures_.empty();
  DrawFrame(paint);
  if (!paint) return;
  if (!captures_.empty()) {
    // The list is moved out first, so a callback that asks for another capture gets the next frame
    // and does not alter the list being walked.
    auto cbs = std::move(captures_);
    captures_.clear();
    TexturePtr shot = Texture::FromSurface(ReadPixels(), "screenshot");
    for (auto& cb : cbs) cb(shot);
  }
  // Presenting comes last because the captures above read the back buffer, which is undefined
  // afterwards.
  if (window_) SDL_RenderPresent(renderer_);
}

// The caller owns the returned surface and frees it; null means there is no renderer or the read
// failed.
SDL_Surface* RenderSystem::ReadPixels() const {
  if (!renderer_) return nullptr;
  Vec2 sz = OutputSize();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(sz.x), int(sz.y), 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    LogError("reading the screen: {}", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  // the screen is opaque whatever the renderer left in alpha
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) px[y * s->pitch + x * 4 + 3] = 255;
  return s;
}

bool RenderSystem::SaveScreenshot(const std::string& path) const {
  // A presented window's back buffer is undefined, so draw the frame again before reading it.
  if (window_ || !drawEveryFrame_) const_cast<RenderSystem*>(this)->DrawFrame();
  SDL_Surface* s = ReadPixels();
  if (!s) return false;
  bool ok = SavePng(s, path);
  SDL_FreeSurface(s);
  return ok;
}

void RenderSystem::CaptureNextFrame(std::function<void(TexturePtr)> cb) { captures_.push_back(std::move(cb)); }

// Shrinks the screen by averaging blocks and then blurs the small picture, which costs far less
// than blurring at full size. The radius counts shrunken pixels: with a downscale of 4, 1280 by
// 720 becomes 320 by 180 and a radius of 3 spans 12 screen pixels.
TexturePtr RenderSystem::BlurredSnapshot(int radius, int downscale) const {
  if (window_ || !drawEveryFrame_) const_cast<RenderSystem*>(this)->DrawFrame();
  SDL_Surface* s = ReadPixels();
  if (!s) return nullptr;
  downscale = std::max(1, downscale);
  int w = std::max(1, s->w / downscale), h = std::max(1, s->h / downscale);
  SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!d) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  const auto* sp = static_cast<const uint8_t*>(s->pixels);
  auto* dp = static_cast<uint8_t*>(d->pixels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum[4] = {0, 0, 0, 0}, n = 0;
      for (int yy = y * downscale; yy < std::min(s->h, (y + 1) * downscale); ++yy)
        for (int xx = x * downscale; xx < std::min(s->w, (x + 1) * downscale); ++xx, ++n)
          for (int c = 0; c < 4; ++c) sum[c] += sp[yy * s->pitch + xx * 4 + c];
      for (int c = 0; c < 4; ++c) dp[y * d->pitch + x * 4 + c] = uint8_t(n ? sum[c] / n : 0);
    }
  SDL_FreeSurface(s);
  BlurSurface(d, radius);
  return Texture::FromSurface(d, "blurred snapshot");
}

bool SaveTexture(const Texture* t, const std::string& path, bool isPng) {
  if (!t || !t->surface()) return false;
  if (isPng) return SavePng(t->surface(), path);
  if (IMG_SaveJPG(t->surface(), path.c_str(), 90) != 0) {
    LogError("saving {}: {}", path, IMG_GetError());
    return false;
  }
  return true;
}

// Applies a box blur three times along rows and columns, which comes close to a Gaussian. It works
// in place on surfaces of four bytes per pixel and leaves others unchanged.
void BlurSurface(SDL_Surface* s, int radius) {
  if (!s || radius <= 0 || s->format->BytesPerPixel != 4) return;
  int w = s->w, h = s->h, pitch = s->pitch;
  auto* px = static_cast<uint8_t*>(s->pixels);
  std::vector<uint8_t> tmp(size_t(std::max(w, h)) * 4);
  // Results go to tmp first because the sliding sum still needs the unblurred values behind it.
  // With radius 1, the row 0 0 90 0 0 becomes 0 30 30 30 0.
  auto pass = [&](uint8_t* base, int n, int stride) {
    // running box sum along one row or column, edges clamped
    for (int c = 0; c < 4; ++c) {
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += base[std::clamp(i, 0, n - 1) * stride + c];
      for (int i = 0; i < n; ++i) {
        tmp[size_t(i) * 4 + c] = uint8_t(sum / (2 * radius + 1));
        // Moving on one pixel adds the sample entering on the right and drops the one leaving on
        // the left, so the cost per pixel does not depend on the radius.
        sum += base[std::min(i + radius + 1, n - 1) * stride + c] - base[std::max(i - radius, 0) * stride + c];
      }
    }
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) base[i * stride + c] = tmp[size_t(i) * 4 + c];
  };
  for (int it = 0; it < 3; ++it) {
    for (int y = 0; y < h; ++y) pass(px + y * pitch, w, 4);
    for (int x = 0; x < w; ++x) pass(px + x * 4, h, pitch);
  }
}

// The window comes first: input and the UI hook into it as they start.
YL_REGISTER_SYSTEM(RenderSystem, 10);

}  // namespace yl
