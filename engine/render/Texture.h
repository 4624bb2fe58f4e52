#pragma once
// Textures and sprites. A Texture keeps its pixels in an SDL_Surface and makes the renderer's
// texture on first use, so pictures can be loaded before the window exists (scene files are read
// early) and glyph pages can grow after they were first drawn (MarkDirty re-uploads).
//   auto tex = yl::Textures::Load("textures/sandbox/box.png");   // shared, loaded once
//   yl::Sprite s = yl::Sprite::Whole(tex);                        // 100 pixels per unit
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace yl {

enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  // Takes ownership of `surface` (converted to RGBA32 when it is not). Null surface -> null.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name = {});
  // A copy of the surface's pixels; the caller keeps its surface.
  static std::shared_ptr<Texture> CopyOfSurface(const SDL_Surface* surface, std::string name = {});
  // A blank (transparent) RGBA texture.
  static std::shared_ptr<Texture> Blank(int w, int h, std::string name = {});
  // A render target of the current renderer (no CPU pixels); null when there is no renderer.
  static std::shared_ptr<Texture> RenderTarget(int w, int h, std::string name = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  Vec2 size() const { return {float(w_), float(h_)}; }
  const std::string& name() const { return name_; }
  // Rises with every texture made; renderers that tie in sorting are grouped by it (batching).
  uint64_t id() const { return id_; }
  FilterMode filter() const { return filter_; }
  void SetFilter(FilterMode f);

  // CPU pixels (RGBA32, i.e. bytes R,G,B,A in memory); null for render targets. Pictures read
  // from a file or from bytes let their pixels go once the renderer has its copy, and read them
  // again here when somebody asks (hit tests, effects, a lost device).
  SDL_Surface* surface() const;
  bool HasPixels() const { return surface_ != nullptr; }  // held now, without reading them back
  // Where the pixels come back from; set by the picture cache.
  void SetReloader(std::function<SDL_Surface*()> reload) { reload_ = std::move(reload); }
  // Pixels changed: uploaded again before the next draw.
  void MarkDirty() { dirty_ = true; }
  // Alpha (0..1) at a pixel, 0 outside or for render targets (hit tests on shaped images).
  float AlphaAt(int x, int y) const;

  // White with this texture's alpha, made on first use (a shine adds light only where the
  // picture is opaque). Null for render targets.
  const std::shared_ptr<Texture>& Silhouette();

  // The renderer's texture, made or refreshed as needed; null without a renderer.
  SDL_Texture* Native();
  bool IsRenderTarget() const { return target_; }
  // Every pixel fully opaque, as of the last upload (false for render targets and before one):
  // drawn in full colour it covers what is under it, so no blending is needed.
  bool IsOpaque() const { return opaque_; }

  // Drops every renderer texture (the renderer is going away); they are made again on demand.
  static void ReleaseAllNatives();

 private:
  Texture() = default;
  void Track();
  std::string name_;
  int w_ = 0, h_ = 0;
  mutable SDL_Surface* surface_ = nullptr;
  std::function<SDL_Surface*()> reload_;
  SDL_Texture* native_ = nullptr;
  uint64_t nativeGen_ = 0;
  bool dirty_ = true, target_ = false, opaque_ = false;
  FilterMode filter_ = FilterMode::Bilinear;
  std::shared_ptr<Texture> silhouette_;
  uint64_t id_ = 0;
  mutable uint64_t lastUse_ = 0;  // TrimPixels' round when the pixels were last asked for
  // Held pixels that can come back as they are: read from a file or bytes, not edited since
  // their last upload.
  bool PixelsDisposable() const { return surface_ && reload_ && !target_ && !(native_ && dirty_); }
  friend class Textures;
};
using TexturePtr = std::shared_ptr<Texture>;

// Pictures by path, loaded once and shared. Relative paths are read from the data folder
// (Paths::streamingAssets); absolute paths as they are. A missing or broken file logs one error
// and gives null (callers draw nothing).
class Textures {
 public:
  static TexturePtr Load(const std::string& path);
  // Decodes picture bytes (PNG or any format SDL_image reads, e.g. from an asset package) and
  // caches the result under `name`; a second call with the same name returns the cached one.
  static TexturePtr LoadFromMemory(const std::string& name, const void* data, size_t size);
  // Registers a texture made in code under a name, so scene files can refer to it.
  static void Put(const std::string& name, TexturePtr t);
  static TexturePtr Find(const std::string& name);  // cached only, no loading
  // Decodes the pictures among `paths` that are not cached yet, side by side on worker threads,
  // and caches them (scene loads announce what they will ask for). Unreadable ones are left for
  // Load to report.
  static size_t Prefetch(const std::vector<std::string>& paths);
  // Forgets textures nothing else holds (scene changes).
  static size_t UnloadUnused();
  // Pixels of pictures that can read them again (from their file or bytes) are kept in memory
  // only up to this many bytes: past it, the ones used longest ago are let go (their renderer
  // copy, if made, stays). Checked once a frame by TrimPixels, after drawing, so a scene's
  // pictures decoded at its load are still there for its first drawn frame.
  static constexpr size_t kDefaultPixelBudget = size_t(24) << 20;
  static void SetPixelBudget(size_t bytes);
  static size_t PixelBudget();
  // Bytes of such pixels held now.
  static size_t HeldPixelBytes();
  // Lets pixels go down to the budget, oldest use first; returns how many textures let go.
  static size_t TrimPixels();
  static void Clear();
  static size_t CachedCount();
};

// Part of a texture drawn as a sprite. rect is in texture pixels (x,y = top-left corner);
// pivot is 0..1 from the bottom-left (0.5,0.5 = centre); border = left, bottom, right, top in
// pixels for sliced drawing.
struct Sprite {
  TexturePtr texture;
  Rect rect;
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  Rect border{0, 0, 0, 0};  // x=left, y=bottom, w=right, h=top
  std::string name;

  bool valid() const { return texture != nullptr && rect.w > 0 && rect.h > 0; }
  Vec2 WorldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
  static Sprite Whole(TexturePtr t, float ppu = 100, Vec2 pivot = {0.5f, 0.5f});
};

}  // namespace yl
