#pragma once
// Pictures to files: a texture written as PNG or JPEG, and a picture saved into the photo album.
// On desktop the album is the folder "Yenlo" under the user's pictures folder (XDG), made when
// missing; the callback comes on the next frame, as the phone's gallery answers later.
#include <functional>
#include <string>

#include "engine/render/Texture.h"

struct TextureUtility {
  static constexpr const char* kAlbum = "Yenlo";
  // Where desktop albums live; empty: the XDG pictures folder. A setting for tests and tools.
  static inline std::string picturesRoot;

  static void SaveTexture(const yl::Texture* tex, const std::string& saveFullPath, bool isPng);
  static void SaveTextureToAlbum(const yl::Texture* tex, const std::string& texFilename, bool isPng,
                                 std::function<void(bool success, const std::string& path)> callback);

  // "yyyyMMddHHmmss" of the local time + ".png" / ".jpg".
  static std::string AlbumFileName(bool isPng);
  // $XDG_PICTURES_DIR, else XDG_PICTURES_DIR of ~/.config/user-dirs.dirs ($HOME expanded), else
  // ~/Pictures; `picturesRoot` when set.
  static std::string PicturesFolder();
  static std::string AlbumFolder();
};
