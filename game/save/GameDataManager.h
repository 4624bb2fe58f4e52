#pragma once
// Keeps the live save record, reads and writes the user's encrypted save file and uploads it as
// the cloud archive after every write.
//
// Writes are atomic (temporary file in the same folder, flush + fsync, rename over the old file),
// so a crash leaves either the old or the new save. A file that cannot be read as a record is moved
// aside as "<id>.data.corrupt-<time>" before the template replaces the live record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/IManager.h"
#include "game/core/MonoSingleton.h"
#include "game/save/GameData.h"

class GameDataManager : public MonoSingleton<GameDataManager>, public IManager {
 public:
  // Scene settings: the AES key (16/24/32 bytes) and IV (16 bytes) of the save file, the record
  // before any file is read, and the template of a fresh record.
  std::string gameDataEncryptKey;
  std::string gameDataEncryptIV;
  ::GameData GameData;
  ::GameData NewGameData;

  const std::string& UserID() const { return userID_; }
  const std::string& DataPath() const { return dataPath_; }

  void Init() override;
  // Sets the user and the save path (persistent folder + "/" + id + ".data"). An id that is
  // empty or could name another folder is refused and logged.
  bool SetID(const std::string& userID);
  // False when there is no file; true otherwise (the template replaces an unreadable file).
  // A pending start save is written as the user's file first.
  bool LoadData();

  // A record to start from (--start-save, the driver's "save"): plain JSON of the save record;
  // absent fields take the template's values. The next LoadData with a user writes it, encrypted,
  // as that user's save before reading it, once per run. False (with `error`) when the file cannot
  // be read or is not a record; nothing is pending then.
  static bool SetStartSave(const std::string& file, std::string& error);
  static bool HasStartSave();
  static void ClearStartSave();
  // Before a fresh record replaces what is on disk (the publisher has no archive for the user):
  // copies the local file to "<id>.data.local-<time>", which no later save touches.
  void KeepLocalRecord();
  // Every good write is also kept as "<id>.data.bak1"; older ones move on to .bak2 ... .bak<kBackups>.
  // A main file that cannot be read is replaced by the newest backup that can.
  static constexpr int kBackups = 3;
  std::string BackupPath(int n) const;
  // False when nothing was written (no user, bad key, the folder refused the write).
  bool SaveData();
  // Failed saves of this run. The player is told once (the notice below) until a save succeeds
  // again; the count stays, so a headless run can end with a failing exit status.
  static int SaveFailures();
  static const std::string& LastSaveFailure();
  static void ClearSaveFailures();
  // What the player sees of a failed save; the game's UI installs it (nothing shown without one).
  static void SetFailureNotice(std::function<void(const std::string&)> show);
  static constexpr const char* kSaveFailedText = "存档失败，进度可能无法保存";
  void CleanData();
  bool ResetData();

  void ReadSettings(yl::SettingsReader& r) override;

 private:
  bool WriteAndUpload(const ::GameData& record);
  bool Write(const ::GameData& record, std::string& why);
  bool RestoreBackup(const std::string& why);
  void KeepBackup(const std::vector<std::uint8_t>& bytes);
  void WriteStartSave();
  std::string userID_, dataPath_;
};
