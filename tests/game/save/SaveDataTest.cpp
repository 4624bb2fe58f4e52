/*
 * Checks how the player's record is encoded, written, backed up, read back and repaired, up to a
 * process killed in the middle of saving. Tests put chosen bytes into the save folder or call
 * SaveData(), and often load through a second manager, so that the result must come from disk and
 * not from memory. The managers share one ID and therefore one path; backups, files kept aside and
 * temporaries differ from it by suffix. RecordFor(k) gives records that can be told apart by k,
 * which shows which save a file holds.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <regex>

#include "engine/crypto/Crypto.h"
#include "game/core/GameManager.h"
#include "game/save/GameDataManager.h"
#include "game/save/SaveCodec.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/save/SaveFixture.h"

namespace fs = std::filesystem;

namespace {

class SaveTest : public GameTest {
 protected:
  GameDataManager* m = nullptr;
  void SetUp() override {
    GameTest::SetUp();
    GameDataManager::ResetSingleton();
    GameManager::ResetForNewRun();
    // The application root with its SDK manager, so saves are uploaded.
    ASSERT_TRUE(LoadScene("root", R"({"objects":[{"name":"GameManager","components":[
        {"type":"GameManager","SDKManager":"sdk"}],
        "children":[{"id":"sdk","name":"SDKManager","components":[{"type":"SDKManager"}]}]}]})"));
    ASSERT_NE(GameManager::Ins(), nullptr);
    ASSERT_NE(GameManager::Ins()->SDKManager(), nullptr);
    // Comes after the scene is loaded, so the root and its SDK manager are in place before the
    // first save.
    m = NewManager();
  }
  // Adds a manager with the same ID and keys on an object of its own: it reads the same file as m
  // but holds none of its data. The check is an EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  GameDataManager* NewManager() {
    auto* dm = yl::GameObject::Create("dm")->AddComponent<GameDataManager>();
    ConfigureSaveManager(*dm);
    EXPECT_TRUE(dm->SetID("yl123"));
    return dm;
  }
  std::string SavePath() const { return (dir / "save" / "yl123.data").string(); }
  // Writes straight to the save path, past the manager, so no backup or cloud copy comes with it.
  void WriteRecord(const GameData& d, const std::string& key = kSaveKey) {
    auto bytes = SaveCodec::Encode(d, key, kSaveIV);
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(yl::Files::WriteAtomic(SavePath(), bytes->data(), bytes->size()));
  }
  std::vector<std::string> SaveFolder() const {
    std::vector<std::string> names;
    // Subfolders such as cloud are left out. The names are sorted below because a directory is
    // listed in no fixed order.
    for (auto& e : fs::directory_iterator(dir / "save"))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Returns what the command prints. On failure the status is put in front, so a comparison fails
// and shows the reason; it is the raw value from pclose(), where exit code 1 reads as 256. For a
// pipeline the shell reports the status of the last command.
std::string RunShell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int rc = pclose(p);
  if (rc != 0) out = "exit " + std::to_string(rc) + ": " + out;
  return out;
}

TEST_F(SaveTest, SaveThenLoadGivesTheSameRecord) {
  EXPECT_EQ(m->DataPath(), SavePath());
  m->GameData = RecordFor(4);
  // Position 8 is repaired on load, and 1011 consists of ones and zeros only, so it comes back as
  // it was.
  m->GameData.list_achievements[8].progress = 1011;
  ASSERT_TRUE(m->SaveData());

  auto* other = NewManager();
  ASSERT_TRUE(other->LoadData());
  EXPECT_EQ(other->GameData, m->GameData);
  // The record and its backup; no temp files left.
  EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"yl123.data", "yl123.data.bak1"}));
}

TEST_F(SaveTest, FileIsPlainAesOfCompactJsonReadableByOtherTools) {
  m->GameData = RecordFor(3);
  m->GameData.list_achievements[0].progress = -7;
  ASSERT_TRUE(m->SaveData());
  // 16-byte key: AES-128. Neither openssl nor python shares any code with the game.
  std::string cmd = "openssl enc -d -aes-128-cbc -K " + yl::ToHex(yl::AsBytes(kSaveKey)) + " -iv " +
                    yl::ToHex(yl::AsBytes(kSaveIV)) + " -in '" + SavePath() + "' | python3 -c '"
                    "import json,sys\n"
                    "raw=sys.stdin.buffer.read().decode(\"utf-8\")\n"
                    "d=json.loads(raw)\n"
                    "assert \"\\n\" not in raw and \": \" not in raw, \"not compact\"\n"
                    "print(list(d.keys()))\n"
                    "print(d[\"unlockStage\"], d[\"playingStage\"], d[\"memory\"])\n"
                    "print(\"\".join(d[\"list_SPZWords\"]), all(len(w)==1 for w in d[\"list_SPZWords\"]))\n"
                    "a=d[\"list_achievements\"]\n"
                    "print(len(a), list(a[0].keys()), a[0][\"ID\"], a[0][\"progress\"], a[8][\"targetValue\"])'";
  // Python keeps the keys in the order they have in the file, so the first line also checks the
  // order in which fields are written. The -7 shows that negative progress survives.
  EXPECT_EQ(RunShell(cmd),
            "['unlockStage', 'playingStage', 'memory', 'list_SPZWords', 'list_achievements']\n"
            "3 3 3\n"
            "笔毡⺮笋 True\n"
            "10 ['ID', 'targetValue', 'index', 'progress'] 101 -7 1111\n");

  // The cloud copy is the same bytes.
  auto cloud = yl::Files::ReadText((dir / "save/cloud/yl123.data").string());
  ASSERT_TRUE(cloud);
  EXPECT_EQ(*cloud, *yl::Files::ReadText(SavePath()));
}

TEST_F(SaveTest, DigitFlagAchievementIsRepairedOnLoad) {
  // The repair drops the sign and turns each decimal digit other than 1 into 0: 1021 gives 1001,
  // -11 gives 11, 2 gives 0. The lowest int, -2147483648, has a single 1 in the hundred millions
  // and gives 100000000; its absolute value does not fit an int, which makes it the edge case.
  const std::pair<int, int> cases[] = {{1021, 1001}, {1011, 1011}, {-11, 11}, {2, 0}, {0, 0}, {-2147483647 - 1, 100000000}};
  for (auto [stored, loaded] : cases) {
    SCOPED_TRACE(stored);
    GameData d = RecordFor(1);
    d.list_achievements[8].progress = stored;
    d.list_achievements[7].progress = 1021;  // only position 8 is digit flags
    WriteRecord(d);
    ASSERT_TRUE(m->LoadData());
    EXPECT_EQ(m->GameData.list_achievements[8].progress, loaded);
    EXPECT_EQ(m->GameData.list_achievements[7].progress, 1021);
  }
}

TEST_F(SaveTest, MissingFileLeavesTheLiveRecord) {
  m->GameData = RecordFor(2);
  // False means that there was no file. A file that exists but cannot be used gives true and the
  // template, as the next test shows.
  EXPECT_FALSE(m->LoadData());
  EXPECT_EQ(m->GameData, RecordFor(2));
}

TEST_F(SaveTest, UnreadableFilesGiveTheTemplateAndAreKeptAside) {
  GameData eight = RecordFor(1);
  eight.list_achievements.resize(8);
  // Encrypts any text with the right key, so these cases get past decryption and fail on what the
  // text says.
  auto enc = [](const std::string& text, const std::string& key = kSaveKey) {
    auto b = yl::Aes::CbcEncrypt(yl::AsBytes(text), yl::AsBytes(key), yl::AsBytes(kSaveIV));
    return yl::ToString(b);
  };
  std::string good = yl::ToString(*SaveCodec::Encode(RecordFor(1), kSaveKey, kSaveIV));
  std::mt19937 rng(9);
  std::string random(512, '\0');
  for (auto& c : random) c = static_cast<char>(rng());
  std::string achievements = RecordFor(1).ToCompactJson();
  // Keeps the text from the achievements to the closing brace. A case puts an opening brace and
  // its own field in front, which makes a complete record with just that one field wrong.
  achievements = achievements.substr(achievements.find("\"list_achievements\""));
  // The cases fail at different stages. Cutting 16 bytes leaves whole AES blocks but loses the
  // padding, while cutting one byte breaks the block length. The later ones decrypt but hold the
  // wrong content: too few achievements, a string for a number, two characters in one entry, a
  // character that needs two UTF-16 units, or 3000000000, above the int limit of 2147483647.
  const std::pair<const char*, std::string> cases[] = {
      {"zero-length", ""},
      {"truncated", good.substr(0, good.size() - 16)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"random", random},
      {"wrong key", yl::ToString(*SaveCodec::Encode(RecordFor(1), "another-16b-key!", kSaveIV))},
      {"eight achievements", yl::ToString(*SaveCodec::Encode(eight, kSaveKey, kSaveIV))},
      {"not json", enc("unlockStage=3")},
      {"wrong type", enc(R"({"unlockStage":"3",)" + achievements)},
      {"two characters", enc(R"({"list_SPZWords":["笔毡"],)" + achievements)},
      {"outside one UTF-16 unit", enc(R"({"list_SPZWords":["𠀀"],)" + achievements)},
      {"progress out of range", enc(R"({"list_achievements":[{"progress":3000000000}]})")},
  };
  for (auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // The folder starts empty for each case, so the single name found below must be the file kept
    // aside.
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    Write("save/yl123.data", bytes);
    m->GameData = RecordFor(4);
    LogCapture log;
    EXPECT_TRUE(m->LoadData());
    EXPECT_EQ(m->GameData, TemplateRecord());
    auto errors = log.Of(yl::LogType::Error);
    ASSERT_FALSE(errors.empty());
    // Other error lines may come first; the fallback is the last one reported.
    EXPECT_EQ(errors.back().rfind("数据转换失败,生成默认数据:", 0), 0u) << errors.back();
    auto names = SaveFolder();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(yl123\.data\.corrupt-[0-9]{14})"))) << names[0];
    // The kept file must be the damaged one byte for byte, not a rewritten copy.
    EXPECT_EQ(*yl::Files::ReadText((dir / "save" / names[0]).string()), bytes);
    // The next save writes a good file beside the kept one.
    ASSERT_TRUE(m->SaveData());
    auto* other = NewManager();
    ASSERT_TRUE(other->LoadData());
    EXPECT_EQ(other->GameData, TemplateRecord());
  }
}

TEST_F(SaveTest, ADamagedRecordIsReplacedByTheNewestGoodBackup) {
  // 300 is not a multiple of the 16-byte AES block, so these bytes can never decrypt.
  std::string junk(300, '\x5a');
  struct Case {
    const char* name;
    std::vector<int> damagedBackups;  // which of .bak1.. are damaged too
    std::optional<int> restored;      // the record expected back; none means the template
  };
  const Case cases[] = {
      {"newest backup", {}, 3},
      {"newest backup damaged too", {1}, 2},
      {"every backup damaged", {1, 2, 3}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    // After these saves the main file and .bak1 both hold record 3, .bak2 holds 2 and .bak3 holds
    // 1. A damaged main file alone therefore loses nothing, and with .bak1 damaged too the result
    // is record 2.
    for (int k : {1, 2, 3}) {
      m->GameData = RecordFor(k);
      ASSERT_TRUE(m->SaveData());
    }
    for (int n : c.damagedBackups) Write("save/yl123.data.bak" + std::to_string(n), junk);
    Write("save/yl123.data", junk);
    // A new manager stands for the next start of the game: it has only the disk to go by.
    auto* fresh = NewManager();
    LogCapture log;
    ASSERT_TRUE(fresh->LoadData());
    auto errors = log.Of(yl::LogType::Error);
    ASSERT_FALSE(errors.empty());
    if (c.restored) {
      EXPECT_EQ(fresh->GameData, RecordFor(*c.restored));
      EXPECT_EQ(errors.back().rfind("数据转换失败,从备份恢复", 0), 0u) << errors.back();
      // The main file is good again, for the next start too.
      auto* next = NewManager();
      ASSERT_TRUE(next->LoadData());
      EXPECT_EQ(next->GameData, RecordFor(*c.restored));
    } else {
      EXPECT_EQ(fresh->GameData, TemplateRecord());
      EXPECT_EQ(errors.back().rfind("数据转换失败,生成默认数据:", 0), 0u) << errors.back();
    }
    // The damaged main is kept aside either way.
    int aside = 0;
    for (auto& name : SaveFolder())
      if (std::regex_match(name, std::regex(R"(yl123\.data\.corrupt-[0-9]{14})"))) {
        ++aside;
        EXPECT_EQ(*yl::Files::ReadText((dir / "save" / name).string()), junk);
      }
    // Still one after the second load of the restored cases, since the main file is good by then
    // and is not moved aside again.
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(SaveTest, BackupsRollAndHoldTheLastGoodRecords) {
  for (int k = 1; k <= 5; ++k) {
    m->GameData = RecordFor(k);
    ASSERT_TRUE(m->SaveData());
  }
  EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"yl123.data", "yl123.data.bak1", "yl123.data.bak2",
                                                    "yl123.data.bak3"}));
  for (int n = 1; n <= 3; ++n) {
    auto bytes = yl::Files::ReadBytes(m->BackupPath(n));
    ASSERT_TRUE(bytes);
    // 6 - n gives record 5 in .bak1, 4 in .bak2 and 3 in .bak3. The newest backup equals the main
    // file, and records 1 and 2 have rolled off the end.
    EXPECT_EQ(SaveCodec::Decode(*bytes, kSaveKey, kSaveIV), RecordFor(6 - n)) << n;
  }
  // A save from before the backups gets one when it is read.
  fs::remove_all(dir / "save");
  fs::create_directories(dir / "save");
  WriteRecord(RecordFor(2));
  ASSERT_TRUE(NewManager()->LoadData());
  // The file was written without a manager and had no backup, so .bak1 can only come from the
  // load.
  EXPECT_EQ(SaveFolder(), (std::vector<std::string>{"yl123.data", "yl123.data.bak1"}));
}

TEST_F(SaveTest, NumericCharacterCodesAndAbsentFieldsAreAccepted) {
  std::string achievements = RecordFor(1).ToCompactJson();
  achievements = achievements.substr(achievements.find("\"list_achievements\""));
  // A number in the word list is taken as a character code: 31508 is 0x7B14, the character 笔. Both
  // forms may stand in one list.
  auto b = yl::Aes::CbcEncrypt(yl::AsBytes(R"({"unlockStage":2,"list_SPZWords":[31508,"毡"],)" + achievements),
                               yl::AsBytes(kSaveKey), yl::AsBytes(kSaveIV));
  Write("save/yl123.data", yl::ToString(b));
  ASSERT_TRUE(m->LoadData());
  EXPECT_EQ(m->GameData.unlockStage, 2);
  EXPECT_EQ(m->GameData.playingStage, -1);  // absent: the default of a new record
  EXPECT_EQ(m->GameData.list_SPZWords, (std::vector<std::string>{"笔", "毡"}));
}

TEST_F(SaveTest, CleanResetAndTheirCopies) {
  m->GameData = RecordFor(3);
  LogCapture log;
  m->CleanData();
  EXPECT_EQ(m->GameData, TemplateRecord());
  // Changes inside the lists of the live record would show up in the template if the two shared
  // their storage.
  m->GameData.list_SPZWords.push_back("笔");
  m->GameData.list_achievements[0].progress = 9;
  EXPECT_EQ(m->NewGameData, TemplateRecord());  // the template shares nothing with the live record
  m->CleanData();
  EXPECT_TRUE(m->GameData.list_SPZWords.empty());
  EXPECT_FALSE(yl::Files::Exists(SavePath()));  // cleaning never touches the file

  m->GameData = RecordFor(3);
  // ResetData() also saves, unlike CleanData(): the second manager below finds the template on
  // disk.
  ASSERT_TRUE(m->ResetData());
  EXPECT_EQ(m->GameData, TemplateRecord());
  auto* other = NewManager();
  ASSERT_TRUE(other->LoadData());
  EXPECT_EQ(other->GameData, TemplateRecord());
  EXPECT_TRUE(log.Has(yl::LogType::Log, "清空数据"));
  EXPECT_TRUE(log.Has(yl::LogType::Log, "[Gamedata] 重置数据"));
}

TEST_F(SaveTest, LeftoversOfAKilledSaveGoAtStartAndOtherUsersFilesStay) {
  // This name has the form of a temporary of yl123. The next one begins the same way but ends in
  // .data, which makes it the save of a user whose ID is yl123.data.tmp999999999_1.
  Write("save/yl123.data.tmp999999999_1", "torn");
  Write("save/yl123.data.tmp999999999_1.data", "another user's record");
  // Making a manager and setting its ID is enough to clear leftovers; no load or save is needed.
  NewManager();
  EXPECT_EQ(SaveFolder(), std::vector<std::string>{"yl123.data.tmp999999999_1.data"});
}

TEST_F(SaveTest, BadIdsAndKeysWriteNothing) {
  LogCapture log;
  // The last would pass for a leftover temporary of yl123's save.
  const char* bad[] = {"", "..", "../outside", "a/b", "a\\b", "yl123.data.tmp99999_1"};
  for (const char* id : bad) {
    EXPECT_FALSE(m->SetID(id)) << id;
    // A refused ID leaves the previous one in force, so the path does not change.
    EXPECT_EQ(m->DataPath(), SavePath());
  }
  EXPECT_EQ(log.Of(yl::LogType::Error).size(), std::size(bad));

  // 15 bytes, one short of the smallest AES key; only 16, 24 and 32 are accepted.
  m->gameDataEncryptKey = "fifteen-bytes!!";
  LogCapture keyLog;
  EXPECT_FALSE(m->SaveData());
  EXPECT_TRUE(keyLog.Has(yl::LogType::Error, "aes key 长度不等于16or24or32 current:15"));
  EXPECT_FALSE(yl::Files::Exists(SavePath()));

  // Serialising a record with a broken string is refused rather than writing junk.
  m->gameDataEncryptKey = kSaveKey;
  m->GameData = RecordFor(1);
  // The byte 0xFF occurs in no valid UTF-8 text, so the record cannot be written as JSON.
  m->GameData.list_SPZWords.push_back("\xff");
  EXPECT_FALSE(m->SaveData());
  EXPECT_FALSE(yl::Files::Exists(SavePath()));
}

TEST_F(SaveTest, AFailedSaveIsToldOnceKeepsTheOldRecordAndIsCounted) {
  m->GameData = RecordFor(1);
  ASSERT_TRUE(m->SaveData());
  const std::string good = *yl::Files::ReadText(SavePath());
  std::vector<std::string> told;
  // The count and the notice are static and shared by all managers, so the test clears them here
  // and again at its end.
  GameDataManager::ClearSaveFailures();
  GameDataManager::SetFailureNotice([&](const std::string& text) { told.push_back(text); });
  // Root writes through any permission, so the folder refuses the write in ways that bind root too.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const fs::path folder = dir / "save", away = dir / "save-away";
  struct Way {
    const char* name;
    std::function<void()> refuse, mend;
  };
  const Way ways[] = {
      {"disk full (file size limit)",
       [&] {
         rlimit tiny = unlimited;
         // Only the soft limit is lowered, to 16 bytes, less than an encrypted record. The hard
         // limit stays, so mend can raise the soft one again without special rights.
         tiny.rlim_cur = 16;
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
       },
       [&] { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0); }},
      {"folder replaced by a file",
       [&] {
         // With the folder moved away and a plain file under its name, no path below it can be
         // opened. The real saves wait in save-away until mend puts them back.
         fs::rename(folder, away);
         Write("save", "not a folder");
       },
       [&] {
         fs::remove(folder);
         fs::rename(away, folder);
       }},
  };
  int failures = 0;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    told.clear();
    const auto before = SaveFolder();
    w.refuse();
    LogCapture log;
    // The three tries fail with records 2, 3 and 4, so the live record ends as 4, and that is what
    // the first working save below must write.
    for (int k = 2; k <= 4; ++k) {
      m->GameData = RecordFor(k);
      EXPECT_FALSE(m->SaveData());
    }
    // The checks below read the save folder, which one of the refusals has moved away, so it must
    // be back first.
    w.mend();
    failures += 3;
    // One notice for the three, every failure logged and counted.
    EXPECT_EQ(told, std::vector<std::string>{GameDataManager::kSaveFailedText});
    EXPECT_EQ(log.Of(yl::LogType::Error).size(), 3u);
    // The count runs on across both ways: 3 here the first time, then one more failure further
    // down makes 4, so the second time it is 4 + 3 = 7.
    EXPECT_EQ(GameDataManager::SaveFailures(), failures);
    EXPECT_NE(GameDataManager::LastSaveFailure().find(SavePath()), std::string::npos)
        << GameDataManager::LastSaveFailure();
    EXPECT_EQ(*yl::Files::ReadText(SavePath()), good);
    EXPECT_EQ(SaveFolder(), before);  // no backup rolled, no temporary left
    // Live record still there for the next try, which works now and ends the failing spell...
    ASSERT_TRUE(m->SaveData());
    EXPECT_EQ(yl::Files::ReadText(SavePath()), yl::ToString(*SaveCodec::Encode(RecordFor(4), kSaveKey, kSaveIV)));
    // ...so the next failure is told again.
    fs::remove_all(dir / "save/yl123.data");
    // A folder with something in it stands at the save path itself, so the new file cannot be put
    // in its place.
    fs::create_directories(dir / "save/yl123.data/inside");
    EXPECT_FALSE(m->SaveData());
    ++failures;
    // One notice for the three failures in a row and one for this failure after a working save.
    EXPECT_EQ(told.size(), 2u);
    fs::remove_all(dir / "save/yl123.data");
    // Record 1 goes back to disk because the next way compares the file with good, which was taken
    // from record 1.
    m->GameData = RecordFor(1);
    ASSERT_TRUE(m->SaveData());
  }
  // The notice holds told by reference, so it must be removed before the test returns.
  GameDataManager::SetFailureNotice(nullptr);
  GameDataManager::ClearSaveFailures();
}

// Starts a child that saves in a loop, kills it at a random moment and reads what is on disk,
// until 200 kills have left a save to read. The file must then hold one whole record, no older
// than the one seen after the kill before.
TEST_F(SaveTest, KilledWhileSavingLeavesTheOldOrTheNewRecord) {
  std::mt19937 rng(21);
  int kills = 0, last = 0, attempts = 0, advanced = 0;
  auto* reader = NewManager();
  while (kills < 200) {
    // Children killed before the first save exists are not counted as kills, so this limit ends
    // the test if no save ever appears.
    ASSERT_LT(++attempts, 1000) << "the child never got a save written";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child's output goes into the pipe, and the parent waits for its first byte before the
      // clock for the kill starts.
      dup2(ready[1], STDOUT_FILENO);
      close(ready[0]);
      close(ready[1]);
      // The child is given the number after the last record seen, so the numbers on disk grow from
      // one child to the next.
      std::string first = std::to_string(last + 1);
      std::string folder = (dir / "save").string();
      execl(SAVE_KILL_CHILD, SAVE_KILL_CHILD, folder.c_str(), first.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl() fails. _exit() leaves without flushing the output buffers copied
      // from the parent or running its exit handlers.
      _exit(127);
    }
    // The parent must close its own writing end, or read() would wait forever for a child that
    // died before writing; this way it returns 0 and the assertion reports it.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the child did not start";
    close(ready[0]);
    // Anywhere inside the save loop: from before the first write to several writes later.
    usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing writes to the folder while the record is
    // read.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
    if (!yl::Files::Exists(SavePath())) continue;  // killed before its first save
    ++kills;
    LogCapture log;
    // An empty record goes in first, so what is checked below must come from the file.
    reader->GameData = GameData{};
    ASSERT_TRUE(reader->LoadData());
    // Not even a recovered load is accepted: falling back to a backup would leave an error line.
    ASSERT_TRUE(log.Of(yl::LogType::Error).empty()) << "kill " << kills << ": " << log.Of(yl::LogType::Error)[0];
    int k = reader->GameData.unlockStage;
    ASSERT_TRUE(IsRecordFor(reader->GameData, k)) << "kill " << kills << ": torn record";
    // Equal is allowed, because a child may be killed before its first save is in place; a smaller
    // number would mean that a finished save was lost.
    ASSERT_GE(k, last) << "kill " << kills << ": went back to an older record";
    // Adds 1 only when the record moved on: with last at 12, reading 15 counts once and reading 12
    // again does not.
    advanced += k > last;
    last = k;
  }
  EXPECT_GE(advanced, 20);  // many kills landed inside the children's save loops
}

}  // namespace
