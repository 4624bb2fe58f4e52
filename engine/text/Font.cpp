/*
 * Turns a family name, pixel size and style into a cached Font, and code points into glyphs packed
 * on atlas pages shared by all fonts. Fonts::Get resolves the file, loads its bytes once per path
 * and opens a font over them; GetGlyph then renders, crops and places a character the first time
 * it is asked for. The caches are function-local statics without locks, so calls belong on one
 * thread. Glyphs refer to pages by index, so Fonts::Clear drops fonts and atlas together, and Font
 * pointers taken before it dangle.
 */
#include "engine/text/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <utf8.h>

#include <map>
#include <optional>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/text/GlyphPrewarm.h"

namespace yl {

namespace {
// The face index picks one face inside a collection file; systemDir stays empty for families added
// through Register, which limits relative names to the data folder.
struct FamilyInfo {
  std::string file;
  int face = 0;
  std::string systemDir;
};
std::map<std::string, FamilyInfo>& Families() {
  static std::map<std::string, FamilyInfo> f = {
      {Fonts::kUi, {"NotoSansCJK-Regular.ttc", 2, "/usr/share/fonts/opentype/noto"}},
      {Fonts::kStory, {"LXGWWenKai-Regular.ttf", 0, "/usr/share/fonts/truetype/lxgw-wenkai"}},
  };
  return f;
}
std::map<std::string, std::unique_ptr<Font>>& Cache() {
  static std::map<std::string, std::unique_ptr<Font>> c;
  return c;
}
// A font file's bytes for as long as any size of it is open. Mapped where the system can, so only
// the tables and outlines actually used become resident (the CJK faces are 15-20 MB each).
class FontBytes {
 public:
  static std::shared_ptr<FontBytes> Open(const std::string& path) {
    auto fb = std::shared_ptr<FontBytes>(new FontBytes());
#if defined(__unix__) || defined(__APPLE__)
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st{};
      // A zero length cannot be mapped, so an empty file goes on to the plain read below, as does
      // a failed open or mmap.
      if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
          fb->map_ = p;
          fb->size_ = size_t(st.st_size);
        }
      }
      ::close(fd);
      // The mapping stays valid after its descriptor is closed.
      if (fb->map_) return fb;
    }
#endif
    auto b = Files::ReadBytes(path);
    if (!b) return nullptr;
    fb->copy_ = std::move(*b);
    fb->size_ = fb->copy_.size();
    return fb;
  }
  ~FontBytes() {
#if defined(__unix__) || defined(__APPLE__)
    // The length must be the one that was mapped; without a mapping the vector frees the bytes
    // itself.
    if (map_) ::munmap(map_, size_);
#endif
  }
  const void* data() const { return map_ ? map_ : static_cast<const void*>(copy_.data()); }
  size_t size() const { return size_; }

 private:
  FontBytes() = default;
  void* map_ = nullptr;
  std::vector<uint8_t> copy_;
  size_t size_ = 0;
};

std::map<std::string, std::shared_ptr<FontBytes>>& Files_() {
  static std::map<std::string, std::shared_ptr<FontBytes>> f;
  return f;
}
// Families whose last attempt failed. Get returns null for them at once, so text drawn every frame
// neither searches the disk nor logs again.
std::map<std::string, bool>& Failed() {
  static std::map<std::string, bool> f;
  return f;
}
bool EnsureTtf() {
  // TTF_Init counts its calls, so it runs only while that count is zero.
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    LogError("SDL_ttf: {}", TTF_GetError());
    return false;
  }
  return true;
}
}  // namespace

namespace {
// The shelf fields describe the last page only: the next free x, the top of the current row and
// the tallest glyph in it. Earlier pages are never filled further.
struct Atlas {
  std::vector<TexturePtr> pages;
  int shelfX = 0, shelfY = 0, shelfH = 0;
};
Atlas& SharedAtlas() {
  static Atlas a;
  return a;
}
}  // namespace

std::string Fonts::Resolve(const std::string& family) {
  auto it = Families().find(family);
  if (it == Families().end()) return "";
  const FamilyInfo& f = it->second;
  // An absolute path is taken as it is, with no search in the other folders.
  if (!f.file.empty() && f.file[0] == '/') return Files::Exists(f.file) ? f.file : "";
  std::string data = Paths::streamingAssets + "/fonts/" + f.file;
  if (Files::Exists(data)) return data;
  if (!f.systemDir.empty()) {
    std::string sys = f.systemDir + "/" + f.file;
    if (Files::Exists(sys)) return sys;
  }
  return "";
}

void Fonts::Register(const std::string& family, const std::string& file, int faceIndex) {
  Families()[family] = {file, faceIndex, ""};
  // Forgetting the failure lets the next Get try the new file.
  Failed().erase(family);
}

bool Fonts::HarfBuzzAvailable() {
  int a = 0, b = 0, c = 0;
  TTF_GetHarfBuzzVersion(&a, &b, &c);
  // SDL_ttf reports version 0.0.0 when it was built without HarfBuzz.
  return a > 0 || b > 0 || c > 0;
}

Font* Fonts::Get(const std::string& family, int size, int style) {
  // Clamping comes before the key is built, so sizes 600 and 512 share one entry.
  size = std::clamp(size, 1, 512);
  std::string key = family + "|" + std::to_string(size) + "|" + std::to_string(style);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  if (Failed().count(family)) return nullptr;
  if (!EnsureTtf()) return nullptr;
  InstallGlyphPrewarm();
  std::string path = Resolve(family);
  if (path.empty()) {
    LogError("font \"{}\" not found (data folder fonts/ or the system folders)", family);
    Failed()[family] = true;
    return nullptr;
  }
  // All sizes and styles of a file share these bytes. A failed open leaves a null entry, which
  // counts as not loaded.
  auto& bytes = Files_()[path];
  if (!bytes) {
    bytes = FontBytes::Open(path);
    if (!bytes) {
      LogError("font file {} could not be read", path);
      Failed()[family] = true;
      return nullptr;
    }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
  // The 1 hands the stream to SDL_ttf, which closes it with the font. The stream only points into
  // the bytes and copies nothing.
  TTF_Font* tf = TTF_OpenFontIndexRW(rw, 1, size, Families()[family].face);
  if (!tf) {
    LogError("font {} (face {}): {}", path, Families()[family].face, TTF_GetError());
    Failed()[family] = true;
    return nullptr;
  }
  int ts = TTF_STYLE_NORMAL;
  if (style & kStyleBold) ts |= TTF_STYLE_BOLD;
  if (style & kStyleItalic) ts |= TTF_STYLE_ITALIC;
  TTF_SetFontStyle(tf, ts);
  auto f = std::unique_ptr<Font>(new Font());
  f->family_ = family;
  f->size_ = size;
  f->style_ = style;
  f->font_ = tf;
  // SDL_ttf reads outlines from this memory whenever it renders, so the font must hold the bytes
  // for its whole life.
  f->bytes_ = bytes;
  f->ascent_ = float(TTF_FontAscent(tf));
  f->descent_ = float(TTF_FontDescent(tf));
  f->lineSkip_ = float(TTF_FontLineSkip(tf));
  Font* raw = f.get();
  cache[key] = std::move(f);
  return raw;
}

void Fonts::Clear() {
  Cache().clear();
  SharedAtlas() = {};
  Files_().clear();
  Failed().clear();
}

Font::~Font() {
  // After TTF_Quit the handle must not be closed any more, which matters for fonts destroyed with
  // the static cache at exit. The bytes are still alive here, since members are released after
  // this body.
  if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

bool Font::HasGlyph(uint32_t cp) const { return font_ && TTF_GlyphIsProvided32(font_, cp) != 0; }

float Font::Kerning(uint32_t prev, uint32_t cp) const {
  // A prev of 0 means that no character comes before.
  if (!font_ || !prev) return 0;
  return float(TTF_GetFontKerningSizeGlyphs32(font_, prev, cp));
}

const std::vector<TexturePtr>& Font::Pages() const { return SharedAtlas().pages; }

// Shelf packing: glyphs fill rows left to right; a glyph that does not fit starts a new row,
// one that does not fit below the last row starts a new page.
bool Font::Place(int w, int h, int& x, int& y) {
  Atlas& a = SharedAtlas();
  // A glyph too large for a standard page gets a page of its own size plus a one-pixel border on
  // both sides.
  int side = std::max(kPageSize, std::max(w, h) + 2);
  // One pixel stays free between neighbours: after a 10x20 glyph at (1, 1) the next goes to x =
  // 12, and a new row would start at y = 22.
  if (!a.pages.empty() && a.shelfX + w + 1 > a.pages.back()->width()) {
    a.shelfX = 1;
    a.shelfY += a.shelfH + 1;
    a.shelfH = 0;
  }
  if (a.pages.empty() || a.shelfY + h + 1 > a.pages.back()->height() || w + 2 > a.pages.back()->width()) {
    auto page = Texture::Blank(side, side, "glyph page " + std::to_string(a.pages.size()));
    if (!page) return false;
    a.pages.push_back(page);
    a.shelfX = a.shelfY = 1;
    a.shelfH = 0;
  }
  x = a.shelfX;
  y = a.shelfY;
  a.shelfX += w + 1;
  a.shelfH = std::max(a.shelfH, h);
  return true;
}

// The returned reference stays valid while the map grows, because unordered_map does not move its
// elements; LayoutText keeps pointers to them.
const Glyph& Font::GetGlyph(uint32_t cp) {
  if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
  Glyph g;
  g.codepoint = cp;
  if (!font_) return glyphs_[cp] = g;
  g.present = TTF_GlyphIsProvided32(font_, cp) != 0;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = float(adv);
  // Blank characters need only their advance, so they keep page -1.
  SDL_Surface* s = (cp == ' ' || cp == '\t' || cp == 0x3000) ? nullptr : TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
  if (s) {
    // RGBA32 fixes the byte order in memory, so alpha is the fourth byte on any platform, as the
    // scan below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = rgba;
  }
  if (s) {
    // crop to the inked pixels so the atlas holds only what is drawn
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (px[y * s->pitch + x * 4 + 3]) {
          x0 = std::min(x0, x); x1 = std::max(x1, x);
          y0 = std::min(y0, y); y1 = std::max(y1, y);
        }
    // Without an inked pixel x1 is still -1, and the glyph keeps its advance but no page.
    if (x1 >= x0) {
      int w = x1 - x0 + 1, h = y1 - y0 + 1, ax = 0, ay = 0;
      if (Place(w, h, ax, ay)) {
        SDL_Rect src{x0, y0, w, h}, dst{ax, ay, w, h};
        // Copies colour and alpha unchanged; blending would mix the glyph with the page's own
        // pixels.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        const TexturePtr& page = SharedAtlas().pages.back();
        SDL_BlitSurface(s, &src, page->surface(), &dst);
        page->MarkDirty();
        g.page = int(SharedAtlas().pages.size()) - 1;
        g.px = {float(ax), float(ay), float(w), float(h)};
        g.uv = {ax / float(page->width()), ay / float(page->height()), w / float(page->width()), h / float(page->height())};
        // the rendered surface starts at the pen (or at minx when the glyph reaches left of it)
        // and its top row is the ascent line
        g.offsetX = float(x0 + std::min(minx, 0));
        // With an ascent of 30 and the first inked row at 8 this is -22, so the bitmap starts 22
        // pixels above the baseline.
        g.offsetY = float(y0) - ascent_;
        g.width = float(w);
        g.height = float(h);
      }
    }
    SDL_FreeSurface(s);
  }
  return glyphs_[cp] = g;
}

void Font::Prewarm(const std::string& utf8) {
  auto it = utf8.begin();
  while (it != utf8.end()) {
    uint32_t cp = 0;
    try {
      cp = utf8::next(it, utf8.end());
    } catch (const std::exception&) {
      // utf8::next leaves the iterator on the bad byte when it throws, so stepping over it is what
      // keeps the loop moving.
      ++it;
      continue;
    }
    if (cp >= 32) GetGlyph(cp);
  }
}

}  // namespace yl
