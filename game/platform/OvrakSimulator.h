#pragma once
// A stand-in for the publisher's activity on desktops run with --platform phone: it answers the
// same requests with the same JSON callbacks, on the main thread, a frame or more later.
//
// Accounts: one user (default "yl123"). Archives: <persistent>/cloud/<userId>.data, the same
// folder desktop uploads copy into. A download writes the archive over the requested file.
//
// Behaviour can be changed without rebuilding, through <persistent>/sdk_sim.json (read at every
// request, so it can be edited while the game runs) and environment variables, which win:
//   {"userId": "yl123",          YENLO_SDK_SIM_USER        the account that logs in
//    "userName": "yl123",        YENLO_SDK_SIM_NAME
//    "delayFrames": 1,           YENLO_SDK_SIM_DELAY       frames before an answer (at least 1)
//    "fail": ["network"],        YENLO_SDK_SIM_FAIL        comma-separated, any of:
//        "login"          login answers onLoginFailure
//        "network"        downloads and uploads fail with "code = 100000"
//        "missingArchive" downloads answer "no archive" even when one exists
//        "role"           role submissions fail
//        "upload"         uploads fail (not a network fault)
//        "logout"         logouts fail
//        "userCenter"     the user centre does not open
//    "exitAnswer": "exit",       YENLO_SDK_SIM_EXIT        "exit" or "continue" at the exit request
//    "userCenter": "close"}      YENLO_SDK_SIM_USERCENTER  "close", or "logout" to log out from it
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/platform/JavaActivity.h"
#include "game/platform/OvrakSDKListener.h"

namespace ovraksdk {

struct SimulatorSettings {
  std::string userId = "yl123";
  std::string userName = "yl123";
  int delayFrames = 1;
  std::set<std::string> fail;
  std::string exitAnswer = "exit";
  std::string userCenter = "close";
  // Apps the simulated phone has, for sharing ("apps": [...] replaces the list).
  std::set<std::string> apps = {"com.tencent.mm", "com.tencent.mobileqq"};

  bool Fails(const std::string& what) const { return fail.count(what) != 0; }
  // The file, then the environment; a bad file is logged and leaves the defaults.
  static SimulatorSettings Load();
  static std::string FilePath();
};

class OvrakSimulator : public JavaActivity {
 public:
  bool Call(const std::string& method, const std::vector<JavaArg>& args) override;

  struct Request {
    std::string method;
    std::vector<JavaArg> args;
  };
  // Every call received, in order, and the roles submitted (tests and the log read them).
  const std::vector<Request>& Requests() const { return requests_; }
  const std::vector<RoleInfo>& Roles() const { return roles_; }
  const std::string& ListenerName() const { return listener_; }
  const std::string& LoggedInUser() const { return user_; }

  static std::string ArchivePath(const std::string& userId);
  // A user id the simulator accepts: it names a file, so letters, digits, '_', '-' and '.'.
  static bool IsSafeUserId(const std::string& id);

 private:
  void Answer(const std::string& callback, const nlohmann::json& body = nlohmann::json::object());
  void Login();
  void Download(bool needDownload, const std::string& filePath);
  void Upload(const std::string& filePath);
  void SubmitRole(const std::vector<JavaArg>& a);

  SimulatorSettings settings_;
  std::string listener_, user_;
  std::vector<Request> requests_;
  std::vector<RoleInfo> roles_;
};

}  // namespace ovraksdk
