#pragma once
// Fonts and the glyph atlas. A Font is one face at one pixel size; bold and italic are sibling
// faces of the same file (synthesised by SDL_ttf). Glyphs are rendered once, white and without
// outline, into atlas pages (textures) shared by every font and size, and tinted at draw time, so
// rich text of mixed sizes and styles still draws in one batch.
//   yl::Font* f = yl::Fonts::Get("NotoSansCJK", 32);   // "LXGWWenKai" for story text
//   f->Prewarm("你好，世界");
// Font files are looked up in <data>/fonts/ first, then in the system folders:
//   "NotoSansCJK": NotoSansCJK-Regular.ttc, face index 2 (the SC face)
//   "LXGWWenKai":  LXGWWenKai-Regular.ttf
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace yl {

enum FontStyle : int { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };

struct Glyph {
  uint32_t codepoint = 0;
  bool present = false;  // the face has it (missing ones draw the face's .notdef box)
  int page = -1;         // atlas page, -1 for empty glyphs (space)
  Rect uv;               // on the page, 0..1, y down
  Rect px;               // on the page, pixels
  // Pixel metrics relative to the pen on the baseline (y down): the bitmap's top-left corner.
  float offsetX = 0, offsetY = 0, width = 0, height = 0;
  float advance = 0;
};

class Font {
 public:
  ~Font();
  const std::string& family() const { return family_; }
  int size() const { return size_; }
  int style() const { return style_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative, below the baseline
  float lineHeight() const { return lineSkip_; }
  // The glyph, rendered into the atlas on first use.
  const Glyph& GetGlyph(uint32_t cp);
  bool HasGlyph(uint32_t cp) const;
  float Kerning(uint32_t prev, uint32_t cp) const;
  // Renders every character of the UTF-8 text into the atlas now.
  void Prewarm(const std::string& utf8);
  bool IsCached(uint32_t cp) const { return glyphs_.count(cp) != 0; }
  // The shared atlas pages (Glyph::page indexes them).
  const std::vector<TexturePtr>& Pages() const;
  size_t CachedGlyphs() const { return glyphs_.size(); }
  TTF_Font* native() const { return font_; }

  static constexpr int kPageSize = 1024;

 private:
  friend class Fonts;
  Font() = default;
  static bool Place(int w, int h, int& x, int& y);
  std::string family_;
  int size_ = 0, style_ = 0;
  TTF_Font* font_ = nullptr;
  std::shared_ptr<const void> bytes_;  // the file, shared by every size of the family
  float ascent_ = 0, descent_ = 0, lineSkip_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
};

class Fonts {
 public:
  static constexpr const char* kUi = "NotoSansCJK";
  static constexpr const char* kStory = "LXGWWenKai";
  // Null (one log line) when the family's file cannot be found or opened. Sizes are pixels.
  static Font* Get(const std::string& family, int size, int style = kStyleNormal);
  // Adds or replaces a family: a file name (looked up like the built-in ones) or a path.
  static void Register(const std::string& family, const std::string& file, int faceIndex = 0);
  // The path a family resolves to ("" when none is found).
  static std::string Resolve(const std::string& family);
  static bool HarfBuzzAvailable();
  static void Clear();  // closes every font (shutdown, tests)
};

}  // namespace yl
