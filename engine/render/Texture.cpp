/*
 * Keeps pictures in a cache by path and moves their pixels between three places: the file or bytes
 * they came from, a surface in memory, and the renderer's texture. Load and Prefetch fill the
 * cache, Native uploads the surface and then lets it go if a reloader can bring it back, and
 * surface() reads it again on demand. A set of live textures lets ReleaseAllNatives and TrimPixels
 * reach textures nobody passed to them. A renderer generation number tells whether a native
 * texture still belongs to the current renderer.
 */
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace yl {

namespace {
// Plain pointers that own nothing: Track puts a texture in and the destructor takes it out, so a
// texture made without Track would be missed by trimming and by a renderer change.
std::unordered_set<Texture*>& Live() {
  // never destroyed: textures held by other statics may go after it at exit
  static auto* s = new std::unordered_set<Texture*>();
  return *s;
}
std::map<std::string, TexturePtr>& Cache() {
  static std::map<std::string, TexturePtr> c;
  return c;
}
// Takes over the surface it is given: it returns that one, or frees it after converting, even when
// the conversion fails. The caller must not use the old pointer afterwards.
SDL_Surface* ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}
size_t g_pixelBudget = Textures::kDefaultPixelBudget;
uint64_t g_trimRound = 0;
size_t PixelBytes(const SDL_Surface* s) { return s ? size_t(s->pitch) * size_t(s->h) : 0; }
bool IsAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }
// Relative picture paths are read from the data folder.
std::string FullPath(const std::string& p) { return IsAbsolute(p) ? p : Paths::streamingAssets + "/" + p; }
// The size in a PNG file's header, without decoding the picture.
bool PngSize(const std::string& full, int& w, int& h) {
  FILE* f = std::fopen(full.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < sizeof b || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  auto be32 = [](const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
  uint32_t bw = be32(b + 16), bh = be32(b + 20);
  if (bw == 0 || bh == 0 || bw > 16384 || bh > 16384) return false;
  w = int(bw);
  h = int(bh);
  return true;
}
// A headless run that paints no frame decodes a picture only when its pixels are asked for (hit
// tests, effects, the frames a screenshot paints): most pictures are never looked at.
bool DecodeWhenAsked() {
  RenderSystem* rs = RenderSystem::Instance();
  return rs && Engine::Get().Headless() && !rs->DrawsEveryFrame();
}
// Caches the decoded picture of a file, able to read its pixels again from the file.
TexturePtr CacheFromFile(const std::string& path, const std::string& full, SDL_Surface* decoded) {
  auto t = Texture::FromSurface(decoded, path);
  if (t) t->SetReloader([full] { return IMG_Load(full.c_str()); });
  Cache()[path] = t;
  return t;
}
}  // namespace

void Texture::Track() {
  static uint64_t next = 0;
  // Counts from 1, which leaves 0 free to mean no texture, as SpriteRenderer::BatchTextureId uses
  // it.
  id_ = ++next;
  Live().insert(this);
}

Texture::~Texture() {
  Live().erase(this);
  // A texture of an earlier generation went away with its renderer, so destroying it here would
  // use a dead pointer.
  if (native_ && nativeGen_ == RendererGeneration()) SDL_DestroyTexture(native_);
  if (surface_) SDL_FreeSurface(surface_);
}

TexturePtr Texture::FromSurface(SDL_Surface* surface, std::string name) {
  surface = ToRgba(surface);
  if (!surface) return nullptr;
  auto t = TexturePtr(new Texture());
  t->name_ = std::move(name);
  t->surface_ = surface;
  t->w_ = surface->w;
  t->h_ = surface->h;
  // Starting at the current round keeps fresh pixels from looking like the oldest ones to
  // TrimPixels.
  t->lastUse_ = g_trimRound;
  t->Track();
  return t;
}

TexturePtr Texture::CopyOfSurface(const SDL_Surface* surface, std::string name) {
  if (!surface) return nullptr;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGBA32, 0);
  return FromSurface(c, std::move(name));
}

TexturePtr Texture::Blank(int w, int h, std::string name) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, 0);
  return FromSurface(s, std::move(name));
}

TexturePtr Texture::RenderTarget(int w, int h, std::string name) {
  SDL_Renderer* r = CurrentRenderer();
  if (!r) return nullptr;
  SDL_Texture* n = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!n) {
    LogError("render target {}x{}: {}", w, h, SDL_GetError());
    return nullptr;
  }
  auto t = TexturePtr(new Texture());
  t->name_ = std::move(name);
  t->w_ = w;
  t->h_ = h;
  t->native_ = n;
  t->nativeGen_ = RendererGeneration();
  t->dirty_ = false;
  t->target_ = true;
  t->Track();
  return t;
}

void Texture::SetFilter(FilterMode f) {
  filter_ = f;
  if (native_ && nativeGen_ == RendererGeneration())
    SDL_SetTextureScaleMode(native_, f == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

SDL_Surface* Texture::surface() const {
  lastUse_ = g_trimRound;
  if (!surface_ && reload_ && !target_) {
    SDL_Surface* s = ToRgba(reload_());
    // w_ and h_ size the renderer's texture and bound the pixel loops, so pixels of another size
    // are refused. surface_ then stays null, and the next call tries again.
    if (s && (s->w != w_ || s->h != h_)) {
      LogError("texture {} changed size on disk ({}x{}, was {}x{}); keeping the old pixels", name_, s->w, s->h, w_, h_);
      SDL_FreeSurface(s);
      s = nullptr;
    }
    surface_ = s;
  }
  return surface_;
}

float Texture::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
  SDL_Surface* s = surface();
  if (!s) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
  return row[x * 4 + 3] / 255.f;
}

SDL_Texture* Texture::Native() {
  SDL_Renderer* r = CurrentRenderer();
  if (!r) return nullptr;
  if (native_ && nativeGen_ != RendererGeneration()) native_ = nullptr;  // its renderer is gone
  // A render target has no pixels to rebuild from: after a renderer change this gives null from
  // then on, and its owner has to make a new one.
  if (target_) return native_;
  // Pixels are read back just when an upload is due; asking each time would decode again on every
  // draw what the upload below lets go.
  if (!native_ || dirty_) surface();
  if (!surface_) return native_;
  if (!native_) {
    native_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w_, h_);
    if (!native_) {
      LogError("texture {} ({}x{}): {}", name_, w_, h_, SDL_GetError());
      return nullptr;
    }
    nativeGen_ = RendererGeneration();
    SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(native_, filter_ == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // A new native texture holds no picture yet, so the upload must follow even if the pixels have
    // not changed.
    dirty_ = true;
  }
  if (dirty_) {
    SDL_UpdateTexture(native_, nullptr, surface_->pixels, surface_->pitch);
    dirty_ = false;
    opaque_ = true;
    const auto* px = static_cast<const uint8_t*>(surface_->pixels);
    for (int y = 0; y < h_ && opaque_; ++y)
      for (int x = 0; x < w_; ++x)
        if (px[y * surface_->pitch + x * 4 + 3] != 255) {
          opaque_ = false;
          break;
        }
    // With a reloader the surface is now a spare copy and is freed; without one it is the sole
    // source after a lost renderer and has to stay.
    if (reload_) {
      SDL_FreeSurface(surface_);
      surface_ = nullptr;
    }
  }
  return native_;
}

const TexturePtr& Texture::Silhouette() {
  // The call to surface() does more than test: it brings the pixels back, which is why surface_
  // can be read directly below. The silhouette gets no reloader, so it keeps its own pixels.
  if (!silhouette_ && surface()) {
    silhouette_ = Blank(w_, h_, name_ + " silhouette");
    if (silhouette_) {
      const auto* src = static_cast<const uint8_t*>(surface_->pixels);
      auto* dst = static_cast<uint8_t*>(silhouette_->surface()->pixels);
      for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
          uint8_t* d = dst + y * silhouette_->surface()->pitch + x * 4;
          d[0] = d[1] = d[2] = 255;
          d[3] = src[y * surface_->pitch + x * 4 + 3];
        }
      silhouette_->filter_ = filter_;
      silhouette_->MarkDirty();
    }
  }
  return silhouette_;
}

// Call it while the old renderer still exists and its generation is current; otherwise the handles
// are just dropped. Marking dirty makes Native upload again to the next renderer.
void Texture::ReleaseAllNatives() {
  for (Texture* t : Live()) {
    if (t->native_ && t->nativeGen_ == RendererGeneration()) SDL_DestroyTexture(t->native_);
    t->native_ = nullptr;
    t->dirty_ = true;
  }
}

TexturePtr Textures::Load(const std::string& path) {
  if (path.empty()) return nullptr;
  auto& c = Cache();
  // A null entry counts as found, so a file that failed is not tried again until the entry is
  // removed or replaced, for example by UnloadUnused.
  if (auto it = c.find(path); it != c.end()) return it->second;
  std::string full = FullPath(path);
  int w = 0, h = 0;
  if (DecodeWhenAsked() && PngSize(full, w, h)) {
    auto t = TexturePtr(new Texture());
    t->name_ = path;
    t->w_ = w;
    t->h_ = h;
    auto failed = std::make_shared<bool>(false);  // one log line, not one per frame
    t->SetReloader([full, failed]() -> SDL_Surface* {
      if (*failed) return nullptr;
      SDL_Surface* s = IMG_Load(full.c_str());
      if (!s) {
        *failed = true;
        LogError("texture \"{}\" not decoded: {}", full, IMG_GetError());
      }
      return s;
    });
    t->Track();
    c[path] = t;
    return t;
  }
  SDL_Surface* s = IMG_Load(full.c_str());
  if (!s) {
    LogError("texture \"{}\" not loaded: {}", full, IMG_GetError());
    c[path] = nullptr;  // one log line per missing picture, not one per frame
    return nullptr;
  }
  return CacheFromFile(path, full, s);
}

size_t Textures::Prefetch(const std::vector<std::string>& paths) {
  auto& c = Cache();
  auto isPicture = [](const std::string& p) {
    auto ends = [&](const char* e) {
      size_t n = std::strlen(e);
      return p.size() > n && p.compare(p.size() - n, n, e) == 0;
    };
    return ends(".png") || ends(".jpg") || ends(".jpeg");
  };
  std::vector<std::string> todo;
  for (const std::string& p : paths)
    if (isPicture(p) && !c.count(p) && std::find(todo.begin(), todo.end(), p) == todo.end()) todo.push_back(p);
  if (todo.empty() || DecodeWhenAsked()) return 0;
  // The decoders' set-up is not for several threads at once: do it here first.
  static const int inited = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  (void)inited;
  std::vector<SDL_Surface*> decoded(todo.size(), nullptr);
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add gives each index to one thread, so the slots of decoded need no lock. The cache
    // and Track have no lock either, so they are kept out of the workers and caching waits until
    // the threads are done.
    for (size_t i; (i = next.fetch_add(1)) < todo.size();) {
      decoded[i] = ToRgba(IMG_Load(FullPath(todo[i]).c_str()));
    }
  };
  // SDL's own threads, so what the decoders keep per thread (error text) goes with them.
  int threads = int(std::min<size_t>(todo.size(), size_t(std::max(1, SDL_GetCPUCount()))));
  std::vector<SDL_Thread*> pool;
  auto run = [](void* w) {
    (*static_cast<decltype(work)*>(w))();
    return 0;
  };
  // Starts at 1 because the calling thread works too: 8 pictures on 4 processors use 3 extra
  // threads. If one cannot be started, the others take its share.
  for (int t = 1; t < threads; ++t)
    if (SDL_Thread* th = SDL_CreateThread(run, "picture decode", &work)) pool.push_back(th);
  work();
  for (SDL_Thread* th : pool) SDL_WaitThread(th, nullptr);
  size_t n = 0;
  for (size_t i = 0; i < todo.size(); ++i)
    if (decoded[i] && CacheFromFile(todo[i], FullPath(todo[i]), decoded[i])) ++n;
  return n;
}

TexturePtr Textures::LoadFromMemory(const std::string& name, const void* data, size_t size) {
  auto& c = Cache();
  // Unlike in Load, a null entry is not taken as an answer here, so new bytes can replace a
  // picture that failed.
  if (auto it = c.find(name); it != c.end() && it->second) return it->second;
  if (!data || size == 0 || size > size_t(INT32_MAX)) {
    LogError("texture \"{}\": no picture data", name);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    LogError("texture \"{}\" could not be decoded: {}", name, IMG_GetError());
    return nullptr;
  }
  auto t = Texture::FromSurface(s, name);
  if (t) {
    // The encoded picture is a fraction of its pixels: keep it to decode again.
    auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                        static_cast<const uint8_t*>(data) + size);
    t->SetReloader([bytes] {
      SDL_RWops* r = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
      return r ? IMG_Load_RW(r, 1) : nullptr;
    });
  }
  c[name] = t;
  return t;
}

void Textures::Put(const std::string& name, TexturePtr t) { Cache()[name] = std::move(t); }

TexturePtr Textures::Find(const std::string& name) {
  auto& c = Cache();
  auto it = c.find(name);
  return it == c.end() ? nullptr : it->second;
}

size_t Textures::UnloadUnused() {
  size_t n = 0;
  auto& c = Cache();
  for (auto it = c.begin(); it != c.end();) {
    // A count of 1 means the cache is the last holder. Null entries go too and are counted, which
    // lets Load try those files again.
    if (!it->second || it->second.use_count() == 1) {
      it = c.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void Textures::SetPixelBudget(size_t bytes) { g_pixelBudget = bytes; }
size_t Textures::PixelBudget() { return g_pixelBudget; }

size_t Textures::HeldPixelBytes() {
  size_t held = 0;
  for (Texture* t : Live())
    if (t->PixelsDisposable()) held += PixelBytes(t->surface_);
  return held;
}

size_t Textures::TrimPixels() {
  // Raising the round first makes pixels asked for from now on newer than the ones weighed here.
  ++g_trimRound;
  std::vector<Texture*> held;
  size_t bytes = 0;
  for (Texture* t : Live())
    if (t->PixelsDisposable()) {
      held.push_back(t);
      bytes += PixelBytes(t->surface_);
    }
  if (bytes <= g_pixelBudget) return 0;
  // Oldest use first; among equals the largest, so fewer pictures have to be read again.
  std::sort(held.begin(), held.end(), [](const Texture* a, const Texture* b) {
    if (a->lastUse_ != b->lastUse_) return a->lastUse_ < b->lastUse_;
    return PixelBytes(a->surface_) > PixelBytes(b->surface_);
  });
  size_t n = 0;
  // With a budget of 24 MB and 30 held, of which 10 and 8 were last used in round 5 and 12 in
  // round 9, the 10 goes first and 20 is left, so the loop stops after one.
  for (Texture* t : held) {
    if (bytes <= g_pixelBudget) break;
    bytes -= PixelBytes(t->surface_);
    SDL_FreeSurface(t->surface_);
    t->surface_ = nullptr;
    ++n;
  }
  return n;
}

void Textures::Clear() { Cache().clear(); }
size_t Textures::CachedCount() { return Cache().size(); }

Sprite Sprite::Whole(TexturePtr t, float ppu, Vec2 pivot) {
  Sprite s;
  // The size has to be read before t is moved away below. Without a texture, valid() is false.
  if (t) s.rect = {0, 0, float(t->width()), float(t->height())};
  s.texture = std::move(t);
  s.pixelsPerUnit = ppu;
  s.pivot = pivot;
  return s;
}

}  // namespace yl
