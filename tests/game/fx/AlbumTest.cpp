/*
 * Checks where saved pictures end up: the time-based file names, the choice of pictures folder,
 * and the saving itself. The fixture points HOME at an empty folder below the test directory and
 * unsets both XDG variables, so a lookup depends only on what a test writes or sets. TearDown
 * restores the environment, because it belongs to the whole process and would otherwise leak into
 * later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "engine/core/Timer.h"
#include "engine/render/Texture.h"
#include "game/fx/TextureUtility.h"
#include "tests/game/core/GameFixture.h"

namespace {

namespace fs = std::filesystem;

struct AlbumTest : GameTest {
  void SetUp() override {
    GameTest::SetUp();
    root = dir / "album";
    fs::remove_all(root);
    fs::create_directories(root / "home/.config");
    const char* names[] = {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    // The values are copied into strings because the setenv calls below may invalidate what getenv
    // returned. A variable that was not set leaves its optional empty, and TearDown then unsets it
    // instead of setting it to an empty text.
    for (int i = 0; i < 3; ++i)
      if (const char* v = std::getenv(names[i])) saved[i] = v;
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("XDG_CONFIG_HOME");
    // This root is static and outlives a test, so it is cleared both here and in TearDown.
    TextureUtility::picturesRoot.clear();
  }
  void TearDown() override {
    const char* names[] = {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"};
    for (int i = 0; i < 3; ++i) {
      if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
      else unsetenv(names[i]);
    }
    TextureUtility::picturesRoot.clear();
    fs::remove_all(root);
    GameTest::TearDown();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next lookup. Each call replaces the earlier contents.
  void UserDirs(const std::string& text) { std::ofstream(root / "home/.config/user-dirs.dirs") << text; }
  fs::path root;  // inside the fixture's folder
  std::optional<std::string> saved[3];
};

TEST_F(AlbumTest, FileNamesAreTheLocalTimeWithTheirKind) {
  std::regex stamp(R"(\d{14}\.(png|jpg))");
  EXPECT_TRUE(std::regex_match(TextureUtility::AlbumFileName(true), stamp));
  EXPECT_EQ(TextureUtility::AlbumFileName(true).substr(14), ".png");
  EXPECT_EQ(TextureUtility::AlbumFileName(false).substr(14), ".jpg");
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  EXPECT_EQ(TextureUtility::AlbumFileName(true).substr(0, 4), std::to_string(tm.tm_year + 1900));
}

TEST_F(AlbumTest, ThePicturesFolderFollowsTheUsersDirectories) {
  std::string home = (root / "home").string();
  EXPECT_EQ(TextureUtility::PicturesFolder(), home + "/Pictures") << "no setting: the usual folder";
  UserDirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(TextureUtility::PicturesFolder(), home + "/Bilder");
  UserDirs("XDG_PICTURES_DIR=\"relative/place\"\n");
  EXPECT_EQ(TextureUtility::PicturesFolder(), home + "/Pictures") << "only an absolute folder is taken";
  // The file still holds the refused relative entry, so the expected path can only come from the
  // variable.
  setenv("XDG_PICTURES_DIR", (root / "pics").c_str(), 1);
  EXPECT_EQ(TextureUtility::AlbumFolder(), (root / "pics" / "Yenlo").string());
}

TEST_F(AlbumTest, SavingMakesTheAlbumAndAnswersOnTheNextFrame) {
  TextureUtility::picturesRoot = (root / "pics").string();
  auto tex = yl::Texture::Blank(8, 6, "shot");
  bool called = false, ok = false;
  std::string path;
  TextureUtility::SaveTextureToAlbum(tex.get(), "", true, [&](bool s, const std::string& p) {
    called = true;
    ok = s;
    path = p;
  });
  // The callback writes to locals by reference, so it has to run before this test returns; the
  // Step below delivers it.
  EXPECT_FALSE(called);
  Step();
  ASSERT_TRUE(called);
  EXPECT_TRUE(ok);
  EXPECT_EQ(fs::path(path).parent_path(), root / "pics" / "Yenlo");
  EXPECT_TRUE(fs::exists(path));
  // A name with folders in it stays in the album.
  TextureUtility::SaveTextureToAlbum(tex.get(), "../../escape.png", true, [&](bool, const std::string& p) { path = p; });
  Step();
  EXPECT_EQ(path, (root / "pics" / "Yenlo" / "escape.png").string());
  // Nothing to save: no file, no answer.
  called = false;
  TextureUtility::SaveTextureToAlbum(nullptr, "", true, [&](bool, const std::string&) { called = true; });
  Step();
  EXPECT_FALSE(called);
}

}  // namespace
