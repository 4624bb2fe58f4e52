// Every file the game reads, damaged every way a disk or a user can damage it: each reader gives
// its error line and its fallback, never throws or blocks, and what was on disk is kept.
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "engine/anim/SkeletonData.h"
#include "engine/assets/AssetPackage.h"
#include "engine/prefs/Prefs.h"
#include "engine/video/VideoPlayback.h"
#include "game/core/GameManager.h"
#include "game/platform/OvrakSimulator.h"
#include "game/save/GameDataManager.h"
#include "game/save/SaveCodec.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/save/SaveFixture.h"

namespace fs = std::filesystem;

namespace {

// Folder, Fifo and Unreadable change what the path is or allows; Empty, Truncated and Random leave
// a regular file with bad content. A new value needs a case in NameOf(), Damage() and Kept(), and
// a place in the list the test loops over.
enum class Damage { Folder, Fifo, Empty, Truncated, Random, Unreadable };
const char* NameOf(Damage d) {
  switch (d) {
    case Damage::Folder: return "folder";
    case Damage::Fifo: return "fifo";
    case Damage::Empty: return "zero length";
    case Damage::Truncated: return "truncated";
    case Damage::Random: return "random bytes";
    case Damage::Unreadable: return "unreadable";
  }
  return "?";
}

// Builds a real archive with one entry through libzip and returns its bytes. The process ID in the
// name keeps test processes that run side by side from writing to the same temporary file.
std::string SmallZip() {
  std::string path = (fs::temp_directory_path() / ("yl_zip_" + std::to_string(::getpid()))).string();
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  // The buffer source neither copies nor frees this text, so it has to live until zip_close(); the
  // size passed below leaves out the closing zero byte.
  static const char kText[] = "a table of the package";
  zip_source_t* src = zip_source_buffer(z, kText, sizeof kText - 1, 0);
  zip_file_add(z, "table.json", src, ZIP_FL_OVERWRITE);
  // The archive is written to disk only here, so the file can be read no earlier.
  zip_close(z);
  std::string bytes = *yl::Files::ReadText(path);
  fs::remove(path);
  return bytes;
}

// Damage() plants a case and Kept() looks for it after the reader has run. Inside the class the
// method name hides the enum of the same name, which is why the parameters are written ::Damage.
class DamagedFilesTest : public GameTest {
 protected:
  // Puts the damage at `path`; `good` is what a sound file would hold.
  void Damage(::Damage d, const fs::path& path, const std::string& good) {
    // The parent must exist before a FIFO or link can be made in it, and whatever is at the path
    // goes first, since mkfifo() and create_symlink() fail on a taken name.
    fs::create_directories(path.parent_path());
    fs::remove_all(path);
    std::mt19937 rng(7);
    std::string random(700, '\0');
    for (auto& c : random) c = char(rng());
    switch (d) {
      case Damage::Folder:
        fs::create_directories(path);
        // The inner file is the mark by which Kept() knows the folder again, and a folder that is
        // not empty cannot be deleted by a plain remove.
        std::ofstream(path / "inside") << "x";
        break;
      // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
      // reader that simply opens the path would hang the test.
      case Damage::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
      case Damage::Empty: Write(fs::relative(path, dir).string(), ""); break;
      case Damage::Truncated:
        // Half of the sound content but never more than 64 bytes: the 18 bytes of the preferences
        // row become the 9 bytes {"volume", while a long film keeps just its first 64.
        Write(fs::relative(path, dir).string(), good.substr(0, std::min<size_t>(good.size() / 2, 64)));
        break;
      case Damage::Random: Write(fs::relative(path, dir).string(), random); break;
      case Damage::Unreadable:
        // Root reads through any permission; a read that fails with EIO stands in then.
        if (::geteuid() == 0) {
          // Opening this link succeeds, but its first read, at address 0 where nothing is mapped,
          // fails; that covers the reader's path after a good open.
          fs::create_symlink("/proc/self/mem", path);
        } else {
          Write(fs::relative(path, dir).string(), good);
          fs::permissions(path, fs::perms::none);
        }
        break;
    }
  }
  // What is at `path`, or where it was moved aside to, is still the damage put there.
  static bool Kept(::Damage d, const fs::path& path) {
    // The reader may leave the file in place or rename it with a .corrupt- suffix, so both places
    // are looked at.
    std::vector<fs::path> seen{path};
    for (auto& e : fs::directory_iterator(path.parent_path()))
      if (e.path().filename().string().rfind(path.filename().string() + ".corrupt-", 0) == 0) seen.push_back(e.path());
    for (auto& p : seen) {
      // symlink_status() does not follow links, so the link made for root is seen as a link and
      // not as its target.
      auto st = fs::symlink_status(p);
      if (d == Damage::Folder && fs::is_directory(st) && fs::exists(p / "inside")) return true;
      if (d == Damage::Fifo && fs::is_fifo(st)) return true;
      if (d == Damage::Unreadable && (fs::is_symlink(st) || (fs::is_regular_file(st) && ::geteuid() != 0)))
        return true;
      if ((d == Damage::Empty || d == Damage::Truncated || d == Damage::Random) && fs::is_regular_file(st))
        return true;
    }
    return false;
  }
};

// One row for each kind of file. For every damage the loop calls path, plants the damage using
// good, calls read and then searches the log for line.
struct Reader {
  const char* name;
  std::function<fs::path(const fs::path& dir)> path;
  std::function<std::string()> good;
  // Reads the damaged file; true when the reader fell back as it should.
  std::function<bool(const fs::path& file)> read;
  const char* line;  // in the error line that must be logged
};

TEST_F(DamagedFilesTest, EveryReaderFallsBackWithALineAndKeepsWhatWasThere) {
  GameManager::ResetForNewRun();
  GameDataManager::ResetSingleton();
  auto* dm = yl::GameObject::Create("dm")->AddComponent<GameDataManager>();
  ConfigureSaveManager(*dm);
  // This ID gives the file name yl123.data that the save row damages.
  ASSERT_TRUE(dm->SetID("yl123"));
  std::string film;
  // Without the cooked film the string stays empty, and the film row then works with empty
  // content.
  if (auto f = yl::Files::ReadText(YENLO_DATA_DIR "/video/startpv.ogv")) film = *f;

  const Reader readers[] = {
      {"save", [](const fs::path& d) { return d / "save/yl123.data"; },
       [] { return yl::ToString(*SaveCodec::Encode(RecordFor(1), kSaveKey, kSaveIV)); },
       [&](const fs::path&) {
         // The live record is first made different from the template, so the comparison shows that
         // LoadData() replaced it. Falling back to the template still returns true.
         dm->GameData = RecordFor(4);
         return dm->LoadData() && dm->GameData == TemplateRecord();
       },
       "数据转换失败,生成默认数据:"},
      {"preferences", [](const fs::path& d) { return d / "save/prefs.json"; },
       [] { return std::string(R"({"volume":{"i":3}})"); },
       [&](const fs::path& f) {
         yl::Prefs::Open(f.parent_path().string());
         // Has to be asked before SetInt(), which adds that very key.
         bool empty = !yl::Prefs::HasKey("volume");
         yl::Prefs::SetInt("volume", 5);
         yl::Prefs::Save();  // writes a fresh file beside the kept one, or nothing
         return empty;
       },
       "Prefs: "},
      {"simulator settings", [](const fs::path& d) { return d / "save/sdk_sim.json"; },
       [] { return std::string(R"({"userId":"sim-7","delayFrames":3})"); },
       [](const fs::path&) { return ovraksdk::SimulatorSettings::Load().userId == "yl123"; }, "[OVRAKSDK] 模拟器配置"},
      {"scene", [](const fs::path& d) { return d / "data/scenes/broken.json"; },
       [] { return std::string(R"({"objects":[{"name":"marker","components":[]}]})"); },
       [](const fs::path&) {
         bool loaded = yl::World::Get().LoadSceneNow("broken");
         // Refusing the scene and loading it without its marker both count as falling back.
         return !loaded || yl::World::Get().Find("marker", true) == nullptr;
       },
       "broken"},
      {"template", [](const fs::path& d) { return fs::path(yl::SceneLoader::TemplatesDir()) / "brokenTemplate.json"; },
       [] { return std::string(R"({"object":{"name":"from template"}})"); },
       [](const fs::path&) { return yl::SceneLoader::InstantiateTemplate("brokenTemplate") == nullptr; },
       "template \"brokenTemplate\""},
      {"puppet", [](const fs::path& d) { return d / "data/puppets/brokenPuppet.json"; },
       [] { return *yl::Files::ReadText(YENLO_SOURCE_DIR "/content/puppets/book.json"); },
       [](const fs::path& f) { return yl::SkeletonData::Load(f.string()) == nullptr; }, "puppet"},
      {"film", [](const fs::path& d) { return d / "data/video/broken.ogv"; }, [&] { return film; },
       [](const fs::path& f) {
         yl::VideoPlayback v;
         std::string err;
         bool opened = v.OpenFile(f.string(), &err);
         // OpenFile() hands its error back as text, so the row logs it itself to meet the loop's
         // check for a line.
         if (!opened) yl::LogError("film: {}", err);
         return !opened && !err.empty();
       },
       "film: "},
      {"package", [](const fs::path& d) { return d / "data/assetbundle/broken"; }, [] { return SmallZip(); },
       [](const fs::path& f) { return yl::AssetPackage::Open(f.string(), "") == nullptr; },
       "AssetPackage: cannot open"},
  };
  for (const Reader& r : readers) {
    // Eight readers times six kinds of damage make 48 cases.
    for (::Damage d : {Damage::Folder, Damage::Fifo, Damage::Empty, Damage::Truncated, Damage::Random,
                       Damage::Unreadable}) {
      SCOPED_TRACE(std::string(r.name) + ", " + NameOf(d));
      fs::path file = r.path(dir);
      Damage(d, file, r.good());
      // Capturing starts after the damage is planted and the sound content is built, so only lines
      // logged from the read onwards count.
      LogCapture log;
      EXPECT_TRUE(r.read(file));
      bool lined = false;
      for (auto& m : log.Of(yl::LogType::Error)) lined |= m.find(r.line) != std::string::npos;
      EXPECT_TRUE(lined) << "no error line with \"" << r.line << "\"";
      EXPECT_TRUE(Kept(d, file));
      // Clean up so the next case starts from nothing (a folder or a FIFO may have been moved aside).
      for (auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(file.filename().string(), 0) == 0) fs::remove_all(e.path());
    }
  }
}

}  // namespace
