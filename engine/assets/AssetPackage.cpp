/*
 * Opens a zip archive through libzip, from a path or a copied buffer, and hands out its entries as
 * whole byte vectors or text. Both ways in end in Finish, which builds the name index and
 * test-reads the smallest encrypted entry, so a key that fails there yields no package. The index
 * does not change after that and is searched without a lock, while later calls on the libzip
 * handle take mu_. Data is returned only once its length and checksum have been verified.
 */
#include "engine/assets/AssetPackage.h"

#include <zip.h>

#include <cstdint>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace yl {
namespace {

std::mutex gKeyMu;
std::string gKey;

// The folder stays part of the asset name and only the last extension goes: "ui/a.tar.gz" gives
// "ui/a.tar". A dot in a folder name ("v1.2/readme") or at the start of the file name ("ui/.cfg")
// is no extension, so those come back whole.
std::string StripExtension(const std::string& entry) {
  auto slash = entry.rfind('/');
  auto dot = entry.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return entry;
  return entry.substr(0, dot);
}

std::string ZipErrorText(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string s = zip_error_strerror(&e);
  zip_error_fini(&e);
  return s;
}

}  // namespace

void AssetPackage::SetDecryptionKey(const std::string& key) {
  // Packages copy the key while opening, so a later change reaches only those opened afterwards.
  std::lock_guard lk(gKeyMu);
  gKey = key;
}

std::string AssetPackage::DecryptionKey() {
  std::lock_guard lk(gKeyMu);
  return gKey;
}

AssetPackage::~AssetPackage() {
  // Runs before the members are destroyed, so memory_ is still there while libzip lets go of its
  // source. Discarding closes the archive without writing anything back.
  if (zip_) zip_discard(zip_);
}

std::unique_ptr<AssetPackage> AssetPackage::Open(const std::string& path, const std::string& key) {
  // libzip opens by name: turn folders, FIFOs and devices away before it tries.
  std::string why;
  if (!Files::IsReadableFile(path, &why, SIZE_MAX)) {
    LogError("AssetPackage: cannot open {}", why);
    return nullptr;
  }
  int err = 0;
  zip* z = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) {
    LogError("AssetPackage: cannot open {}: {}", path, ZipErrorText(err));
    return nullptr;
  }
  return Finish(z, key, path, {});
}

std::unique_ptr<AssetPackage> AssetPackage::OpenFromMemory(std::span<const std::uint8_t> bytes,
                                                           const std::string& key, const std::string& name) {
  if (bytes.empty()) {
    LogError("AssetPackage: cannot open {}: empty file", name);
    return nullptr;
  }
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  zip_error_t ze;
  zip_error_init(&ze);
  // The 0 tells libzip not to free the buffer: it stays ours and must outlive the archive, which
  // is why it travels on to Finish.
  zip_source_t* src = zip_source_buffer_create(copy.empty() ? nullptr : copy.data(), copy.size(), 0, &ze);
  if (!src) {
    LogError("AssetPackage: cannot open {}: {}", name, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return nullptr;
  }
  zip* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
  if (!z) {
    LogError("AssetPackage: cannot open {}: {}", name, zip_error_strerror(&ze));
    // A failed open leaves the source with the caller; after a successful one the archive owns it
    // and it must not be freed here.
    zip_source_free(src);
    zip_error_fini(&ze);
    return nullptr;
  }
  zip_error_fini(&ze);
  return Finish(z, key, name, std::move(copy));
}

std::unique_ptr<AssetPackage> AssetPackage::Finish(zip* z, const std::string& keyIn, const std::string& name,
                                                   std::vector<std::uint8_t> keepAlive) {
  std::unique_ptr<AssetPackage> p(new AssetPackage());
  // The package owns the handle from here, so the early return below closes it through the
  // destructor.
  p->zip_ = z;
  p->path_ = name;
  p->key_ = keyIn.empty() ? DecryptionKey() : keyIn;
  p->memory_ = std::move(keepAlive);  // the buffer source points into it; moving keeps the heap block

  zip_int64_t n = zip_get_num_entries(z, 0);
  std::int64_t probe = -1;
  std::uint64_t probeSize = UINT64_MAX;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    std::string entry = st.name;
    if (entry.empty() || entry.back() == '/') continue;  // folders
    std::string asset = StripExtension(entry);
    // order_ grows only when the name was new, so it and index_ hold the same names. "a.png"
    // followed by "a.json" leaves "a" pointing at the picture.
    if (p->index_.emplace(asset, static_cast<std::uint64_t>(i)).second) p->order_.push_back(asset);
    else LogWarn("AssetPackage: {} holds two assets named {}; the first one is used", name, asset);
    bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // The smallest entry keeps the trial read cheap; among equal sizes the first stays. An entry
    // without a stated size is passed over, as ReadIndex would refuse it.
    if (encrypted && (st.valid & ZIP_STAT_SIZE) && st.size < probeSize) {
      probe = i;
      probeSize = st.size;
    }
  }
  // Read the smallest encrypted entry in full: that checks the key (and the entry's MAC) now,
  // so a wrong key fails here with one clear line instead of on every later read.
  if (probe >= 0) {
    std::string err;
    if (!p->ReadIndex(static_cast<std::uint64_t>(probe), &err)) {
      LogError("AssetPackage: cannot open {}: {}", name, err);
      return nullptr;
    }
  }
  return p;
}

std::optional<std::vector<std::uint8_t>> AssetPackage::ReadIndex(std::uint64_t index, std::string* error) const {
  // The archive handle and its error state are shared by all reads, so the lock covers everything
  // from the stat to the close. mu_ is not recursive: callers must not hold it.
  std::lock_guard lk(mu_);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    *error = "no size for entry";
    return std::nullopt;
  }
  if (st.size > kMaxEntrySize) {
    *error = "entry of " + std::to_string(st.size) + " bytes is too large";
    return std::nullopt;
  }
  // libzip leaks the entry's source when asked to open one whose encryption it cannot decode (a
  // damaged flag reads as "strong encryption"), so such an entry is refused before it is opened.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && !zip_encryption_method_supported(st.encryption_method, 0)) {
    *error = "entry uses an encryption this build cannot read (method " + std::to_string(st.encryption_method) + ")";
    return std::nullopt;
  }
  zip_file_t* f = zip_fopen_index_encrypted(zip_, index, 0, key_.empty() ? nullptr : key_.c_str());
  if (!f) {
    int code = zip_error_code_zip(zip_get_error(zip_));
    *error = code == ZIP_ER_WRONGPASSWD ? "wrong package key"
             : code == ZIP_ER_NOPASSWD  ? "the package is encrypted and no key is set"
                                        : zip_strerror(zip_);
    zip_error_clear(zip_);
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(st.size));
  std::size_t got = 0;
  // zip_fread may hand back less than asked, so the loop goes on until the buffer is full. A 0
  // means the data ended early and got stays short, which the check after closing reports.
  while (got < data.size()) {
    zip_int64_t r = zip_fread(f, data.data() + got, data.size() - got);
    if (r < 0) {
      int code = zip_error_code_zip(zip_file_get_error(f));
      *error = code == ZIP_ER_WRONGPASSWD ? "wrong package key" : zip_file_strerror(f);
      zip_fclose(f);
      return std::nullopt;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  // Reading past the end makes libzip verify the CRC / AES MAC of the entry.
  std::uint8_t extra;
  // For an empty entry this is the only read, and the result is then an empty vector, not nullopt.
  zip_int64_t tail = zip_fread(f, &extra, 1);
  int closeRc = zip_fclose(f);
  if (got != data.size() || tail != 0 || closeRc != 0) {
    *error = closeRc == ZIP_ER_WRONGPASSWD ? "wrong package key"
             : tail < 0 || closeRc != 0   ? "entry is damaged (checksum mismatch)"
                                          : "entry size does not match its header";
    return std::nullopt;
  }
  return data;
}

bool AssetPackage::HasAsset(const std::string& name) const { return index_.count(name) != 0; }

std::vector<std::string> AssetPackage::ListNames() const { return order_; }

std::string AssetPackage::EntryName(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) return {};
  // The map lookup above needs no lock, but the name belongs to the libzip handle, so it is copied
  // out while the lock is held.
  std::lock_guard lk(mu_);
  const char* n = zip_get_name(zip_, it->second, 0);
  return n ? n : "";
}

std::optional<std::vector<std::uint8_t>> AssetPackage::ReadBytes(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) {
    LogError("AssetPackage: {} has no asset named {}", path_, name);
    return std::nullopt;
  }
  std::string err;
  auto data = ReadIndex(it->second, &err);
  if (!data) LogError("AssetPackage: cannot read {} from {}: {}", name, path_, err);
  return data;
}

std::optional<std::string> AssetPackage::ReadText(const std::string& name) const {
  auto b = ReadBytes(name);
  if (!b) return std::nullopt;
  std::string s(b->begin(), b->end());
  // Tables written by editors often start with a byte-order mark.
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

}  // namespace yl
