/*
 * Turns encoded image bytes into a surface the caller owns, wrapping them in a read-only SDL
 * stream that reads the caller's memory without copying it.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "engine/assets/AssetPackage.h"
#include "engine/core/Log.h"

namespace yl {

SDL_Surface* DecodePicture(std::span<const std::uint8_t> bytes, const std::string& nameForLog) {
  if (bytes.empty()) {
    LogError("Picture {}: no bytes", nameForLog);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    LogError("Picture {}: {}", nameForLog, SDL_GetError());
    return nullptr;
  }
  // The 1 makes SDL_image close rw on success and failure alike.
  SDL_Surface* s = IMG_Load_RW(rw, 1);
  if (!s) LogError("Picture {}: cannot decode: {}", nameForLog, IMG_GetError());
  return s;
}

}  // namespace yl
