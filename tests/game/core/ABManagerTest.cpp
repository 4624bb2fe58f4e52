/*
 * Loads asset packages by name from encrypted zip archives built on the spot, and checks what is
 * cached and for how long. Each test calls Init before its first load; afterwards the decryption
 * key is the component's own and the root folder follows datapathType. A loaded package, and a
 * missing one too, is remembered until UnloadAB, so the tests swap the file on disk to see whether
 * a request reads it again.
 */
#include <zip.h>

#include "game/core/ABManager.h"
#include "tests/game/core/GameFixture.h"

namespace {

const char* kKey = "yl.ink-bamboo.7Qv2xR9mLd4T";

// An ASSERT in this helper returns from the helper only; the calling test carries on and is marked
// as failed.
void WritePackage(const std::string& path, const std::string& table) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // The last argument of zip_source_buffer gives this buffer to libzip, which releases it with
  // free, so it has to come from malloc. The bytes are read when the archive is closed, so they
  // must live until then.
  auto* copy = static_cast<char*>(malloc(table.size()));
  memcpy(copy, table.data(), table.size());
  zip_int64_t idx = zip_file_add(z, "HelpTips.json", zip_source_buffer(z, copy, table.size(), 1), ZIP_FL_ENC_UTF_8);
  ASSERT_GE(idx, 0);
  ASSERT_EQ(zip_file_set_encryption(z, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, kKey), 0);
  // Closing is the step that writes the archive, so its result has to be checked too.
  ASSERT_EQ(zip_close(z), 0);
}

class ABManagerTest : public GameTest {
 protected:
  ABManager* ab = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    yl::AssetPackage::SetDecryptionKey("");
    ab = yl::GameObject::Create("ab")->AddComponent<ABManager>();
    ab->abEncryptKey = kKey;
  }
};

TEST_F(ABManagerTest, PackagesLoadOnceAndAgainAfterUnload) {
  std::string path = (dir / "data/assetbundle/tip").string();
  WritePackage(path, "first");
  LogCapture log;
  ab->Init();
  EXPECT_TRUE(ab->IsInitDown);
  EXPECT_TRUE(log.Has(yl::LogType::Log, "<color=#00ff00ff>ABManager初始化完毕</color>"));
  EXPECT_EQ(ABManager::ABDataPath(), (dir / "data").string() + "/");
  EXPECT_EQ(yl::AssetPackage::DecryptionKey(), kKey);

  yl::AssetPackage* p = ab->LoadABSync(ABManager::tip);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p->ReadText("HelpTips"), "first");
  // The second request is served from the cache: the file is not read again.
  WritePackage(path, "second");
  EXPECT_EQ(ab->LoadABSync("tip"), p);
  EXPECT_EQ(*p->ReadText("HelpTips"), "first");

  ab->UnloadAB("tip", true);
  EXPECT_FALSE(ab->IsLoaded("tip"));
  yl::AssetPackage* again = ab->LoadABSync("tip");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again->ReadText("HelpTips"), "second");
  ab->UnloadAB("never-loaded", false);  // harmless
}

TEST_F(ABManagerTest, MissingPersistentPackageIsLoggedAndStaysEmptyUntilUnloaded) {
  // Has to be set before Init for the packages to be looked up in the save folder instead of the
  // data folder.
  ab->datapathType = DataPathType::PersistentDataPath;
  ab->Init();
  EXPECT_EQ(ABManager::ABDataPath(), (dir / "save").string() + "/");
  std::string path = (dir / "save/assetbundle/word").string();
  LogCapture log;
  EXPECT_EQ(ab->LoadABSync("word"), nullptr);
  EXPECT_EQ(log.Of(yl::LogType::Error), std::vector<std::string>{"该路径不存在改AB资源:" + path});
  WritePackage(path, "late");
  EXPECT_EQ(ab->LoadABSync("word"), nullptr);  // the empty result is kept
  ab->UnloadAB("word", true);
  ASSERT_NE(ab->LoadABSync("word"), nullptr);
}

TEST_F(ABManagerTest, BadPackagesAndNamesGiveNothing) {
  ab->Init();
  Write("data/assetbundle/achievement", "not a zip");
  LogCapture log;
  EXPECT_EQ(ab->LoadABSync("achievement"), nullptr);
  EXPECT_EQ(ab->LoadABSync("dialogdubbing"), nullptr);  // missing in the shipped folder
  EXPECT_EQ(ab->LoadABSync("../scenes/x"), nullptr);
  // One error for each of the three requests: a file that is no archive, a missing file, and a
  // name that climbs out of the package folder.
  EXPECT_EQ(log.Of(yl::LogType::Error).size(), 3u);
}

}  // namespace
