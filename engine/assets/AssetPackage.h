#pragma once
// Asset packages: zip archives whose entries may be AES-encrypted with the package key as the
// archive password. Assets are found by entry name without its extension ("笔.png" -> "笔",
// "WordAll.json" -> "WordAll"). Reading is serialised per package, so one package may be shared
// between threads.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct zip;
struct SDL_Surface;

namespace yl {

class AssetPackage {
 public:
  // Null, with a log line naming the file and the reason, when the file is missing, is not a zip
  // archive, or the key does not open it. An empty key uses the global key (SetDecryptionKey).
  static std::unique_ptr<AssetPackage> Open(const std::string& path, const std::string& key = "");
  // The same from bytes in memory (the bytes are copied); `name` is used in log lines.
  static std::unique_ptr<AssetPackage> OpenFromMemory(std::span<const std::uint8_t> bytes, const std::string& key,
                                                      const std::string& name);

  // The key every package is opened with unless Open is given one.
  static void SetDecryptionKey(const std::string& key);
  static std::string DecryptionKey();

  ~AssetPackage();
  AssetPackage(const AssetPackage&) = delete;
  AssetPackage& operator=(const AssetPackage&) = delete;

  const std::string& Path() const { return path_; }
  bool HasAsset(const std::string& name) const;
  // Asset names in archive order.
  std::vector<std::string> ListNames() const;
  // Full entry name (with extension) of an asset, or "" when absent.
  std::string EntryName(const std::string& name) const;
  // Nullopt, with a log line, when the asset is absent or cannot be read.
  std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& name) const;
  std::optional<std::string> ReadText(const std::string& name) const;

  // Entries larger than this are refused, so a hostile archive cannot claim gigabytes.
  static constexpr std::uint64_t kMaxEntrySize = 256ull << 20;

 private:
  AssetPackage() = default;
  static std::unique_ptr<AssetPackage> Finish(zip* z, const std::string& key, const std::string& name,
                                              std::vector<std::uint8_t> keepAlive);
  std::optional<std::vector<std::uint8_t>> ReadIndex(std::uint64_t index, std::string* error) const;

  zip* zip_ = nullptr;
  std::string path_, key_;
  std::vector<std::uint8_t> memory_;
  std::map<std::string, std::uint64_t> index_;
  std::vector<std::string> order_;
  mutable std::mutex mu_;
};

// Decodes PNG (or any format SDL2_image knows) bytes into a new surface; null with a log line on
// bad data. The caller frees it with SDL_FreeSurface.
SDL_Surface* DecodePicture(std::span<const std::uint8_t> bytes, const std::string& nameForLog);

}  // namespace yl
