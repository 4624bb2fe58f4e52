// PNG files written with zlib directly: screenshots in scripted runs come every few seconds of play,
// and the library's default (every row filter tried, full compression) cost more than the frames.
// Rows use the Sub filter and the fastest deflate level; opaque pictures are written without alpha.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace yl {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
  Put32(out, uint32_t(n));
  size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  Put32(out, uint32_t(crc32(0, out.data() + at, uInt(n + 4))));
}

}  // namespace

bool EncodePng(const SDL_Surface* src, std::vector<uint8_t>& out) {
  out.clear();
  if (!src || src->w <= 0 || src->h <= 0) return false;
  SDL_Surface* conv = nullptr;
  const SDL_Surface* s = src;
  if (src->format->format != SDL_PIXELFORMAT_RGBA32) {
    conv = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(src), SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return false;
    s = conv;
  }
  const int w = s->w, h = s->h;
  const auto* px = static_cast<const uint8_t*>(s->pixels);
  bool opaque = true;
  for (int y = 0; y < h && opaque; ++y)
    for (int x = 0; x < w; ++x)
      if (px[y * s->pitch + x * 4 + 3] != 255) {
        opaque = false;
        break;
      }
  const int ch = opaque ? 3 : 4;

  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    if (conv) SDL_FreeSurface(conv);
    return false;
  }
  std::vector<uint8_t> row(size_t(w) * ch + 1), idat(deflateBound(&z, uLong(row.size()) * uLong(h)));
  z.next_out = idat.data();
  z.avail_out = uInt(idat.size());
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) {
    const uint8_t* p = px + y * s->pitch;
    row[0] = 1;  // Sub: each byte less the one a pixel to its left
    uint8_t* r = row.data() + 1;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < ch; ++c) r[x * ch + c] = uint8_t(p[x * 4 + c] - (x ? p[(x - 1) * 4 + c] : 0));
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    ok = deflate(&z, y + 1 == h ? Z_FINISH : Z_NO_FLUSH) == (y + 1 == h ? Z_STREAM_END : Z_OK) && z.avail_in == 0;
  }
  size_t packed = idat.size() - z.avail_out;
  deflateEnd(&z);
  if (conv) SDL_FreeSurface(conv);
  if (!ok) return false;

  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.assign(sig, sig + 8);
  std::vector<uint8_t> ihdr;
  Put32(ihdr, uint32_t(w));
  Put32(ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, uint8_t(opaque ? 2 : 6), 0, 0, 0});  // 8 bits, RGB or RGBA
  Chunk(out, "IHDR", ihdr.data(), ihdr.size());
  Chunk(out, "IDAT", idat.data(), packed);
  Chunk(out, "IEND", nullptr, 0);
  return true;
}

bool SavePng(SDL_Surface* s, const std::string& path) {
  if (!s) return false;
  std::vector<uint8_t> bytes;
  if (!EncodePng(s, bytes)) {
    LogError("saving {}: the picture could not be encoded", path);
    return false;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    LogError("saving {}: {}", path, std::strerror(errno));
    if (f) std::remove(path.c_str());
  }
  return ok;
}

}  // namespace yl
