/*
 * Builds small zip packages in a temporary directory, encrypted or plain, and checks how they
 * open, how entries are found by name and how faults are reported. The fixture writes one good
 * package; the failure tests derive bad ones from its bytes or from a plain package. A log
 * listener counts errors, because a refused package or entry must return nothing and log exactly
 * one line. The last test does the same for decoding pictures from memory.
 */
#include "engine/assets/AssetPackage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Files.h"

namespace fs = std::filesystem;

namespace {

// Collects errors for as long as it is in scope. The listener captures this object's address, so
// it must not be copied or moved, and errors logged before it is declared are not counted.
struct LogCapture {
  std::vector<std::string> errors;
  int id;
  LogCapture() {
    yl::Logger::SetQuiet(true);
    id = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      if (t == yl::LogType::Error) errors.push_back(m);
    });
  }
  ~LogCapture() { yl::Logger::RemoveListener(id); }
};

// Writes a package the way the cook does: every entry AES-256 encrypted with the password.
void WritePackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                  const char* password) {
  fs::remove(path);
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  for (auto& [name, data] : entries) {
    zip_source_t* src;
    // An entry without data gets a null buffer of length 0, which libzip accepts, so nothing has
    // to be allocated.
    if (data.empty()) {
      src = zip_source_buffer(z, nullptr, 0, 0);
    } else {
      auto* copy = static_cast<char*>(malloc(data.size()));
      memcpy(copy, data.data(), data.size());
      // The final 1 hands the buffer to libzip, which frees it with free, so it has to come from
      // malloc. A copy is needed because libzip reads its sources only when the archive is closed.
      src = zip_source_buffer(z, copy, data.size(), 1);
    }
    zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(idx, 0);
    // A null password leaves the entries plain, which the test for bad packages uses as its raw
    // material.
    if (password) {
      ASSERT_EQ(zip_file_set_encryption(z, idx, ZIP_EM_AES_256, password), 0);
    }
  }
  // Nothing is written to disk before this call, so its result also covers reading the sources and
  // encrypting them.
  ASSERT_EQ(zip_close(z), 0);
}

class PackageTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::string word;
  const char* key = "test-package-key-0123";
  std::string table = "\xEF\xBB\xBF{\"listWordInfos\":[{\"Name\":\"笔\"}]}";
  // The explicit length of 9 counts the \x89 byte and the eight characters after it. The long run
  // of p makes the entry far bigger than the others.
  std::string picture = std::string("\x89PNG fake", 9) + std::string(3000, 'p');
  void SetUp() override {
    dir = fs::temp_directory_path() / ("yl_assets_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    word = (dir / "word").string();
    WritePackage(word, {{"WordAll.json", table}, {"笔.png", picture}, {"sub/", ""}, {"10001001.ogg", "ogg!"}},
                 key);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PackageTest, FindsAssetsByNameWithoutExtension) {
  auto p = yl::AssetPackage::Open(word, key);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->HasAsset("WordAll"));
  EXPECT_FALSE(p->HasAsset("WordAll.json"));
  // Names come in the order of the package, and the directory entry "sub/" is left out.
  EXPECT_EQ(p->ListNames(), (std::vector<std::string>{"WordAll", "笔", "10001001"}));
  EXPECT_EQ(p->EntryName("笔"), "笔.png");
  // The byte-order mark of a table is dropped for text, kept for bytes.
  EXPECT_EQ(*p->ReadText("WordAll"), table.substr(3));
  auto bytes = p->ReadBytes("笔");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), picture);
  // Declared only now, so the count below covers just the failed read.
  LogCapture log;
  EXPECT_FALSE(p->ReadBytes("毡").has_value());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("毡"), std::string::npos);
}

TEST_F(PackageTest, GlobalKeyIsUsedWhenNoneIsGiven) {
  yl::AssetPackage::SetDecryptionKey(key);
  auto p = yl::AssetPackage::Open(word);
  // The key is cleared before the read, which shows that an open package keeps the key it was
  // opened with. Doing it ahead of the assert also keeps the key from staying set for later tests
  // if opening fails.
  yl::AssetPackage::SetDecryptionKey("");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p->ReadText("10001001"), "ogg!");
}

TEST_F(PackageTest, BadPackagesGiveNullAndOneClearLine) {
  auto good = *yl::Files::ReadText(word);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::string random(4096, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  // A plain package whose central directory says "encrypted, strong encryption" for every entry:
  // libzip cannot decode such an entry and leaked its source when asked to open one.
  WritePackage((dir / "plain").string(), {{"WordAll.json", table}, {"10001001.ogg", "ogg!"}}, nullptr);
  std::string strong = *yl::Files::ReadText((dir / "plain").string());
  // Each central directory header starts with this signature, and the low byte of its flags lies 8
  // bytes in. 0x41 sets bit 0 for encrypted and bit 6 for strong encryption; the search then goes
  // on behind the signature.
  for (size_t at = strong.find("PK\x01\x02"); at != std::string::npos; at = strong.find("PK\x01\x02", at + 4))
    strong[at + 8] = char(strong[at + 8] | 0x41);
  struct Case {
    const char* name;
    std::string bytes;
    std::string key;
    const char* expect;
  };
  // A zip keeps its central directory at the end, so cutting the file in half loses it and the
  // package can't be opened at all. The two key cases use the intact bytes and must be told apart
  // by their message.
  const Case cases[] = {
      {"wrong key", good, "not-the-key", "wrong package key"},
      {"no key", good, "", "no key"},
      {"zero-length", "", key, "cannot open"},
      {"truncated", good.substr(0, good.size() / 2), key, "cannot open"},
      {"random", random, key, "cannot open"},
      {"unknown encryption", strong, key, "encryption this build cannot read"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = (dir / "bad").string();
    ASSERT_TRUE(yl::Files::WriteAtomic(path, c.bytes));
    // A new capture per case starts the count at zero. It is checked before the memory route runs,
    // so that route's own errors don't add to it.
    LogCapture log;
    EXPECT_EQ(yl::AssetPackage::Open(path, c.key), nullptr);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(c.expect), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find(path), std::string::npos) << log.errors[0];
    // The memory route must agree with the file route.
    EXPECT_EQ(yl::AssetPackage::OpenFromMemory(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.key, path), nullptr);
  }
  LogCapture log;
  EXPECT_EQ(yl::AssetPackage::Open((dir / "absent").string(), key), nullptr);
  EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(PackageTest, DamagedEntryIsRefusedNotReturnedAsJunk) {
  auto bytes = *yl::Files::ReadText(word);
  // First entry: 30-byte local header, "WordAll.json", 11-byte AES extra field, 16-byte salt and
  // 2-byte verifier, then its encrypted data.
  bytes[30 + 12 + 11 + 18 + 5] ^= 0x40;
  std::string path = (dir / "damaged").string();
  ASSERT_TRUE(yl::Files::WriteAtomic(path, bytes));
  // The changed byte lies behind the salt and verifier, at the sixth byte of encrypted data, so
  // the key still matches and opening succeeds. The damage can only show when this entry is read,
  // because AES entries carry an authentication code over their data.
  auto p = yl::AssetPackage::Open(path, key);
  ASSERT_TRUE(p);  // the other entries are fine
  EXPECT_EQ(*p->ReadText("10001001"), "ogg!");
  LogCapture log;
  EXPECT_FALSE(p->ReadText("WordAll").has_value());
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("damaged"), std::string::npos) << log.errors[0];
}

TEST(Picture, DecodesPngAndRejectsJunk) {
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(src, nullptr);
  SDL_FillRect(src, nullptr, SDL_MapRGBA(src->format, 10, 20, 30, 255));
  // The 4096 bytes are a fixed limit for the memory stream, ample for a 7 by 5 picture in one
  // colour.
  std::vector<std::uint8_t> png(4096);
  SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
  // The last argument 0 leaves the stream open, because its position afterwards is the length of
  // the PNG. The vector is cut to that length before the stream is closed.
  ASSERT_EQ(IMG_SavePNG_RW(src, rw, 0), 0);
  png.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(src);

  // The caller owns the decoded surface and has to free it.
  SDL_Surface* s = yl::DecodePicture(png, "test");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 7);
  EXPECT_EQ(s->h, 5);
  SDL_FreeSurface(s);

  LogCapture log;
  // Half a PNG must give null and not a partly filled picture. Together with the empty input that
  // makes two errors, one for each call.
  EXPECT_EQ(yl::DecodePicture(std::span(png).first(png.size() / 2), "half"), nullptr);
  EXPECT_EQ(yl::DecodePicture({}, "empty"), nullptr);
  EXPECT_EQ(log.errors.size(), 2u);
}

}  // namespace
