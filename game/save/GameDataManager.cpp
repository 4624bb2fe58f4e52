/*
 * Loads, saves, backs up and resets one player's save record, held in memory as GameData and on
 * disk as an encoded file. SetID must succeed first, since it sets the path that the rest works
 * on. LoadData first writes a pending start save, then decodes the file, falling back to the
 * backups and finally to the NewGameData template. Saves go through WriteAndUpload, which counts
 * failures, and Write, which replaces the file, rotates the backups and hands the file to the SDK.
 * The pending start save and the failure state are shared by the whole process.
 */
#include "game/save/GameDataManager.h"

#include <optional>

#include "engine/core/Files.h"
#include "engine/core/Registry.h"
#include "engine/prefs/BadFile.h"
#include "game/core/DeviceUtility.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/save/SaveCodec.h"

YL_REGISTER_COMPONENT(GameDataManager);

namespace {

struct StartSave {
  std::string file;
  // Kept as JSON rather than as a record, so that it stays known which keys were given; the others
  // are filled from the template when it is written.
  nlohmann::json record;
};
// A static inside a function is built on first use, so it can be called before any manager exists.
std::optional<StartSave>& PendingStartSave() {
  static std::optional<StartSave> s;
  return s;
}

// Only the record's own keys: a typo would otherwise start the run from the template unnoticed.
const char* const kRecordKeys[] = {"unlockStage", "playingStage", "memory", "list_SPZWords", "list_achievements"};

}  // namespace

// Checks the file now and keeps it for the next LoadData. An earlier pending save is dropped
// first, so after a failure none is left.
bool GameDataManager::SetStartSave(const std::string& file, std::string& error) {
  PendingStartSave().reset();
  std::string why;
  auto text = yl::Files::ReadText(file, &why);
  if (!text) {
    error = "cannot read the start save " + why;
    return false;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("it is not a JSON object");
    for (auto& [k, v] : j.items()) {
      bool known = false;
      for (const char* key : kRecordKeys) known = known || k == key;
      if (!known) throw std::runtime_error("\"" + k + "\" is not a field of the save record");
    }
    ::GameData probe;
    // A trial read into a throwaway record, which brings out wrong types here, where the error can
    // still be returned to the caller.
    from_json(j, probe);
    // Without a list in the file the probe's list is empty, and the real one will come from the
    // template, so there is nothing to check yet.
    if (j.contains("list_achievements")) SaveCodec::RepairDigitFlags(probe);
    PendingStartSave() = StartSave{file, std::move(j)};
    return true;
  } catch (const std::exception& e) {
    error = "the start save " + file + " is not a save record: " + e.what();
    return false;
  }
}

bool GameDataManager::HasStartSave() { return PendingStartSave().has_value(); }
void GameDataManager::ClearStartSave() { PendingStartSave().reset(); }

// Needs a pending start save: the optional is read without a check, and LoadData asks HasStartSave
// first.
void GameDataManager::WriteStartSave() {
  StartSave s = std::move(*PendingStartSave());
  // Cleared before the attempt, so a start save is applied once at most, even when it fails.
  PendingStartSave().reset();
  ::GameData record;
  try {
    // Template first, then the file's keys over it: {"memory": 5} gives the template's record with
    // memory set to 5.
    record.SetOtherData(NewGameData);
    from_json(s.record, record);
    SaveCodec::RepairDigitFlags(record);
  } catch (const std::exception& e) {
    LLog::LogError("GameDataManager: 起始存档 " + s.file + " 不可用, 未写入: " + e.what());
    return;
  }
  if (WriteAndUpload(record)) LLog::Log("GameDataManager: 起始存档 " + s.file + " 已写入 " + dataPath_);
}

void GameDataManager::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.Read("gameDataEncryptKey", gameDataEncryptKey);
  r.Read("gameDataEncryptIV", gameDataEncryptIV);
  // A bad record in the scene file is reported by the scene loader and leaves the defaults.
  if (r.Has("GameData")) from_json(r.Raw("GameData"), GameData);
  if (r.Has("NewGameData")) from_json(r.Raw("NewGameData"), NewGameData);
  // Loading falls back to the template, and the digit-flag achievement sits at position 8.
  if (NewGameData.list_achievements.size() <= SaveCodec::kDigitFlagAchievement)
    LLog::LogError("GameDataManager: NewGameData 只有 " + std::to_string(NewGameData.list_achievements.size()) +
                   " 个成就, 至少需要9个");
}

void GameDataManager::Init() {
  IsInitDown = true;
  LLog::Log("GameDataManager初始化完毕", ColorType::Lime);
}

// The ID becomes a file name, so "1001" gives <persistent>/1001.data. A refused ID leaves the
// previous one and its path in use.
bool GameDataManager::SetID(const std::string& userID) {
  bool bad = userID.empty() || userID == "." || userID == ".." ||
             userID.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
             userID.find(yl::Files::kTempMarker) != std::string::npos;  // could pass for a leftover temp
  if (bad) {
    LLog::LogError("GameDataManager: 非法的用户ID \"" + userID + "\", 保持 \"" + userID_ + "\"");
    return false;
  }
  userID_ = userID;
  dataPath_ = DeviceUtility::PersistentDataPath() + "/" + userID + ".data";
  // Leftovers of a run killed mid-save go before anything reads the folder.
  yl::Files::SweepTemporaries(dataPath_);
  return true;
}

std::string GameDataManager::BackupPath(int n) const { return dataPath_ + ".bak" + std::to_string(n); }

// Returns false when no ID is set or there is no file, and GameData then stays as it was. A
// damaged file still returns true, with GameData taken from a backup or the template.
bool GameDataManager::LoadData() {
  if (!dataPath_.empty() && HasStartSave()) WriteStartSave();
  if (dataPath_.empty() || !yl::Files::Exists(dataPath_)) return false;
  try {
    std::string why;
    auto bytes = yl::Files::ReadBytes(dataPath_, &why);
    if (!bytes) throw std::runtime_error("无法读取 " + why);
    GameData = SaveCodec::Decode(*bytes, gameDataEncryptKey, gameDataEncryptIV);
    // Saves from before the backups get their first one now.
    if (!yl::Files::Exists(BackupPath(1))) KeepBackup(*bytes);
  } catch (const std::exception& e) {
    // The damaged file is moved away first, because RestoreBackup writes the recovered record to
    // the same path.
    std::string aside = yl::MoveAside(dataPath_, ".corrupt-" + yl::LocalTimeStamp());
    if (RestoreBackup(e.what())) {
      if (!aside.empty()) LLog::LogWarning("GameDataManager: 损坏的存档已移到 " + aside);
      return true;
    }
    // Changes memory alone; the template reaches the disk with the next save.
    GameData.SetOtherData(NewGameData);
    LLog::LogError(std::string("数据转换失败,生成默认数据:") + e.what());
    if (!aside.empty()) LLog::LogWarning("GameDataManager: 损坏的存档已移到 " + aside);
  }
  return true;
}

// Tries the backups from newest to oldest and takes the first that decodes. One that is missing,
// unreadable or damaged is passed over.
bool GameDataManager::RestoreBackup(const std::string& why) {
  for (int n = 1; n <= kBackups; ++n) {
    std::string path = BackupPath(n);
    auto bytes = yl::Files::Exists(path) ? yl::Files::ReadBytes(path) : std::nullopt;
    if (!bytes) continue;
    try {
      ::GameData record = SaveCodec::Decode(*bytes, gameDataEncryptKey, gameDataEncryptIV);
      GameData = std::move(record);
    } catch (const std::exception& e) {
      LLog::LogWarning("GameDataManager: 备份 " + path + " 也不可用: " + e.what());
      continue;
    }
    LLog::LogError("数据转换失败,从备份恢复 " + path + ":" + why);
    std::string err;
    // Puts the backup's own bytes back as the main file. A failure here is just logged, as the
    // record in memory is already good.
    if (!yl::Files::WriteAtomic(dataPath_, bytes->data(), bytes->size(), &err))
      LLog::LogError("GameDataManager: 无法写入恢复的存档 " + dataPath_ + ": " + err);
    return true;
  }
  return false;
}

void GameDataManager::KeepBackup(const std::vector<std::uint8_t>& bytes) {
  // Newest first: .bak1 is the record just written, .bak2 the one before...
  for (int n = kBackups; n > 1; --n)
    if (yl::Files::Exists(BackupPath(n - 1))) yl::Files::Rename(BackupPath(n - 1), BackupPath(n));
  std::string err;
  if (!yl::Files::WriteAtomic(BackupPath(1), bytes.data(), bytes.size(), &err))
    LLog::LogWarning("GameDataManager: 无法写入存档备份 " + BackupPath(1) + ": " + err);
}

void GameDataManager::KeepLocalRecord() {
  if (dataPath_.empty() || !yl::Files::Exists(dataPath_)) return;
  std::string kept = yl::CopyAside(dataPath_, ".local-" + yl::LocalTimeStamp());
  if (kept.empty()) LLog::LogError("GameDataManager: 无法保留本地存档 " + dataPath_);
  else LLog::LogWarning("GameDataManager: 云端没有存档, 本地存档保留为 " + kept);
}

namespace {

struct FailureState {
  // Counts failed saves since the last ClearSaveFailures; a successful save does not reset it.
  int count = 0;
  bool told = false;  // the player has been told and no save succeeded since
  std::string last;
  std::function<void(const std::string&)> notice;
};
FailureState& Failures() {
  static FailureState f;
  return f;
}

}  // namespace

int GameDataManager::SaveFailures() { return Failures().count; }
const std::string& GameDataManager::LastSaveFailure() { return Failures().last; }
void GameDataManager::ClearSaveFailures() {
  // The callback is carried over the reset, which would otherwise drop it along with the counters.
  auto notice = std::move(Failures().notice);
  Failures() = {};
  Failures().notice = std::move(notice);
}
void GameDataManager::SetFailureNotice(std::function<void(const std::string&)> show) {
  Failures().notice = std::move(show);
}

// Runs Write and keeps the failure record. Example: two failures, a success and another failure
// give a count of 3 but two notices, since the success allows the next one.
bool GameDataManager::WriteAndUpload(const ::GameData& record) {
  std::string why;
  FailureState& f = Failures();
  if (Write(record, why)) {
    f.told = false;
    return true;
  }
  LLog::LogError("GameDataManager: " + why);
  ++f.count;
  f.last = why;
  // Every save after a failure fails the same way until the disk changes: one notice is enough.
  if (!f.told && f.notice) f.notice(kSaveFailedText);
  f.told = true;
  return false;
}

// Encodes, writes, backs up and uploads, in that order; `why` is set whenever it returns false.
bool GameDataManager::Write(const ::GameData& record, std::string& why) {
  if (dataPath_.empty()) {
    why = "没有用户ID, 不能保存";
    return false;
  }
  std::optional<yl::Bytes> bytes;
  try {
    bytes = SaveCodec::Encode(record, gameDataEncryptKey, gameDataEncryptIV);
  } catch (const std::exception& e) {
    why = std::string("存档序列化失败: ") + e.what();
    return false;
  }
  // Encoding can fail in two ways: by an exception, caught above, or by an empty result.
  if (!bytes) {
    why = "存档加密失败 (密钥或IV不对)";
    return false;
  }
  std::string err;
  if (!yl::Files::WriteAtomic(dataPath_, bytes->data(), bytes->size(), &err)) {
    why = "无法写入存档 " + dataPath_ + ": " + err;
    return false;
  }
  // Reached only once the main file is written, so .bak1 holds the same bytes as the current save.
  KeepBackup(*bytes);
  auto* gm = GameManager::Ins();
  // True means that the local write succeeded; a missing SDK manager is logged and does not turn
  // the save into a failure.
  if (auto* sdk = gm ? gm->SDKManager() : nullptr) sdk->uploadArchivesFile(dataPath_);
  else LLog::LogWarning("GameDataManager: 没有SDKManager, 存档未上传");
  return true;
}

bool GameDataManager::SaveData() { return WriteAndUpload(GameData); }

// Resets memory alone; the file keeps the old record until the next save.
void GameDataManager::CleanData() {
  GameData.SetOtherData(NewGameData);
  LLog::Log("清空数据");
}

// Writes the template and then resets memory even if the write failed. On false the disk may still
// hold the old record while GameData is already new.
bool GameDataManager::ResetData() {
  bool ok = WriteAndUpload(NewGameData);
  GameData.SetOtherData(NewGameData);
  LLog::Log("[Gamedata] 重置数据");
  return ok;
}
