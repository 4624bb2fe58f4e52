/*
 * Writes textures to image files, either at a path the caller gives or in an album folder. An
 * album save picks the file name, finds the pictures folder, creates the album below it, writes
 * the picture and reports the result through a timer. Failed writes are logged in both cases.
 */
#include "game/fx/TextureUtility.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Timer.h"
#include "engine/render/RenderSystem.h"
#include "game/core/LLog.h"

namespace fs = std::filesystem;

void TextureUtility::SaveTexture(const yl::Texture* tex, const std::string& saveFullPath, bool isPng) {
  if (!tex) return;
  if (!yl::SaveTexture(tex, saveFullPath, isPng)) LLog::LogError("截图写入失败: " + saveFullPath);
}

std::string TextureUtility::AlbumFileName(bool isPng) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
  return std::string(buf) + (isPng ? ".png" : ".jpg");
}

std::string TextureUtility::PicturesFolder() {
  if (!picturesRoot.empty()) return picturesRoot;
  const char* home = std::getenv("HOME");
  // Without HOME, the paths built from it become relative to the working directory.
  std::string h = home ? home : ".";
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return x;
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::ifstream in((cfg && *cfg ? std::string(cfg) : h + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    // With HOME at /home/u, the line XDG_PICTURES_DIR="$HOME/Pics" loses its quotes, then its
    // 5-character $HOME, and gives /home/u/Pics.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = h + v.substr(5);
    // Only an absolute folder; anything else in the file is not a place to write to.
    if (!v.empty() && v.front() == '/') return v;
  }
  return h + "/Pictures";
}

std::string TextureUtility::AlbumFolder() { return (fs::path(PicturesFolder()) / kAlbum).string(); }

void TextureUtility::SaveTextureToAlbum(const yl::Texture* tex, const std::string& texFilename, bool isPng,
                                        std::function<void(bool, const std::string&)> callback) {
  // No texture means no file and no callback.
  if (!tex) return;
  // Only a plain file name: the album is the one place this writes.
  std::string name = texFilename.empty() ? AlbumFileName(isPng) : fs::path(texFilename).filename().string();
  std::string path = (fs::path(AlbumFolder()) / name).string();
  std::error_code ec;
  // With an error_code this call reports failure through ec, and a folder that already exists is
  // no error.
  fs::create_directories(AlbumFolder(), ec);
  bool ok = !ec && yl::SaveTexture(tex, path, isPng);
  if (!ok) LLog::LogError("保存到相册失败: " + path);
  // The lambda copies its captures because it runs after this function has returned.
  yl::Timer::Register(0, [callback, ok, path] {
    if (callback) callback(ok, path);
  });
}
