/*
 * Builds the phone boot for the SDK tests: a headless engine, the two managers under GameManager,
 * and an SDK_Ovrak object that talks to a simulator. SetUp clears the simulator's environment,
 * selects the phone platform and installs a fresh simulator; the test then writes its settings
 * file and calls Boot, which loads the scene and fills manager, sdk and data. Those three stay
 * null until Boot has run, so listeners can only be attached afterwards.
 */
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/platform/OvrakSimulator.h"
#include "game/platform/OvrakSupportAndroid.h"
#include "game/platform/SDK_Ovrak.h"
#include "game/save/GameDataManager.h"
#include "tests/game/core/GameFixture.h"
#include "tests/game/save/SaveFixture.h"

// The boot objects of a phone run (GameManager with its SDK and save managers, the SDK_Ovrak
// object) over the publisher simulator, in a headless engine.
class SdkTest : public GameTest {
 protected:
  ovraksdk::OvrakSimulator* sim = nullptr;
  SDK_Ovrak* sdk = nullptr;
  SDKManager* manager = nullptr;
  GameDataManager* data = nullptr;

  void SetUp() override {
    GameTest::SetUp();
    yl::Logger::SetEnabled(true);
    // Variables left by the shell or by an earlier test would otherwise steer this simulator.
    for (const char* v : {"YENLO_SDK_SIM_USER", "YENLO_SDK_SIM_NAME", "YENLO_SDK_SIM_DELAY", "YENLO_SDK_SIM_FAIL",
                          "YENLO_SDK_SIM_EXIT", "YENLO_SDK_SIM_USERCENTER"})
      ::unsetenv(v);
    SetPlatform("phone");
    GameManager::ResetForNewRun();
    GameDataManager::ResetSingleton();
    // The raw pointer is taken before the move, because owned is empty afterwards; sim only
    // borrows the object.
    auto owned = std::make_unique<ovraksdk::OvrakSimulator>();
    sim = owned.get();
    ovraksdk::OvrakSupportAndroid::ResetInstance(std::move(owned));
  }
  void TearDown() override {
    Step(3);  // let answers still on their way land before the world goes
    ovraksdk::OvrakSupportAndroid::ResetInstance(nullptr);
    GameTest::TearDown();
  }
  void SetPlatform(const std::string& p) {
    // Works on a copy of the current options, so the platform changes and the rest is kept. Call
    // it before Boot, as the manager's Init runs there.
    yl::EngineOptions o = yl::Engine::Get().Options();
    o.platform = p;
    yl::Engine::Get().Configure(o);
  }
  // The boot scene's SDK part, loaded and started (managers initialised as the boot does).
  static std::string TemplateJson() {
    nlohmann::ordered_json j;
    to_json(j, TemplateRecord());
    return j.dump();
  }
  // sdkSettings is pasted straight after the SDK_Ovrak type, so it must start with a comma, for
  // example ,"backKey":"AC Back".
  void Boot(const std::string& sdkSettings = "") {
    ASSERT_TRUE(LoadScene("boot", R"({"objects":[
        {"name":"GameManager","components":[{"type":"GameManager","SDKManager":"mgr","DataManager":"dm"}],
         "children":[
           {"id":"mgr","name":"SDKManager","components":[{"type":"SDKManager","SDK_Ovrak":"sdk"}]},
           {"id":"dm","name":"GameDataManager","components":[{"type":"GameDataManager",
              "gameDataEncryptKey":")" + kSaveKey + R"(","gameDataEncryptIV":")" + kSaveIV + R"(",
              "NewGameData":)" + TemplateJson() + R"(}]}]},
        {"id":"sdk","name":"SDK_Ovrak","components":[{"type":"SDK_Ovrak")" + sdkSettings + R"(}]}]})"));
    manager = GameManager::Ins()->SDKManager();
    ASSERT_NE(manager, nullptr);
    sdk = manager->SDK_Ovrak();
    ASSERT_NE(sdk, nullptr);
    data = GameManager::Ins()->DataManager();
    ASSERT_NE(data, nullptr);
    // Both records are set to the value that tests later compare with, whatever the scene load
    // left in them.
    data->NewGameData = TemplateRecord();
    data->GameData = TemplateRecord();
    manager->Init();
    data->Init();
  }
  void WriteSimSettings(const std::string& json) { Write("save/sdk_sim.json", json); }
  std::string SavePath(const std::string& id = "yl123") const { return (dir / "save" / (id + ".data")).string(); }
  std::string ArchivePath(const std::string& id = "yl123") const {
    return (dir / "save" / "cloud" / (id + ".data")).string();
  }
  std::vector<std::string> RequestNames() const {
    std::vector<std::string> v;
    for (auto& r : sim->Requests()) v.push_back(r.method);
    return v;
  }
};
