/*
 * Carries traffic both ways between the game and the activity. Outgoing requests are packed into
 * an ordered argument list by the public methods and sent through Call. Answers come in through
 * the static SendMessage, which finds the listener in the scene by object name and does not need
 * the bridge object, so the name sent by setListener is what ties the two directions together.
 */
#include "game/platform/OvrakSupportAndroid.h"

#include "engine/core/Scene.h"
#include "game/core/LLog.h"

namespace ovraksdk {

namespace {
// Handed out by reference because both getInstance and ResetInstance fill the same pointer, which
// is built on first use.
std::unique_ptr<OvrakSupportAndroid>& Instance() {
  static std::unique_ptr<OvrakSupportAndroid> ins;
  return ins;
}
}  // namespace

OvrakSupportAndroid& OvrakSupportAndroid::getInstance() {
  auto& ins = Instance();
  // A bridge set by ResetInstance is kept, even one with a null activity: the test is on the
  // bridge, not on what it holds.
  if (!ins) ins.reset(new OvrakSupportAndroid(CreateCurrentActivity()));
  return *ins;
}

void OvrakSupportAndroid::ResetInstance(std::unique_ptr<JavaActivity> activity) {
  // Destroys the previous bridge and its activity, so references and pointers taken from them
  // earlier must not be used afterwards.
  Instance().reset(new OvrakSupportAndroid(std::move(activity)));
}

void OvrakSupportAndroid::Call(const char* method, const std::vector<JavaArg>& args) {
  // Without an activity (desktop builds) there is nobody to ask.
  if (!activity_) return;
  // A refused call is only logged, as the request methods return nothing to their callers.
  if (!activity_->Call(method, args)) LLog::LogError(std::string("[OVRAKSDK] 调用失败: ") + method);
}

void OvrakSupportAndroid::setListener(OvrakSDKListener* listener) {
  if (!listener || !listener->gameObject()) {
    LLog::LogError("set OvrakSDKListener error, listener is null");
    return;
  }
  // Call would drop the request silently, so the missing activity is reported here.
  if (!activity_) {
    LLog::LogError("set OvrakSDKListener error, current activity is null");
    return;
  }
  Call(kSetListener, {JavaArg::Str(listener->gameObject()->name())});
}

void OvrakSupportAndroid::init() { Call(kInit, {}); }
void OvrakSupportAndroid::login() { Call(kLogin, {}); }
void OvrakSupportAndroid::logout() { Call(kLogout, {}); }
void OvrakSupportAndroid::exit() { Call(kExit, {}); }
void OvrakSupportAndroid::openUserCenter() { Call(kUserCenter, {}); }

void OvrakSupportAndroid::submitRoleInfo(const RoleInfo* r) {
  if (!r) {
    LLog::LogError("call submitRoleInfo error, roleInfo is null");
    return;
  }
  // Eleven strings matched by position; since they share one type, a swapped pair would still
  // compile.
  Call(kSubmitRoleInfo, {JavaArg::Str(r->scene), JavaArg::Str(r->roleId), JavaArg::Str(r->roleName),
                         JavaArg::Str(r->roleLevel), JavaArg::Str(r->serverId), JavaArg::Str(r->serverName),
                         JavaArg::Str(r->vipLevel), JavaArg::Str(r->power), JavaArg::Str(r->createTime),
                         JavaArg::Str(r->balance), JavaArg::Str(r->currency)});
}

void OvrakSupportAndroid::uploadArchivesFile(const std::string& filePath, const std::optional<std::string>& fileName) {
  // A missing name travels as a Java null, so the call keeps its two arguments and null stays
  // distinct from an empty name.
  Call(kUpload, {JavaArg::Str(filePath), fileName ? JavaArg::Str(*fileName) : JavaArg::NullString()});
}

void OvrakSupportAndroid::downloadArchivesFile(bool needDownload, const std::string& filePath) {
  Call(kDownload, {JavaArg::Bool(needDownload), JavaArg::Str(filePath)});
}

void OvrakSupportAndroid::closeRightAgeFloatView() { Call(kCloseRightAgeFloatView, {}); }
void OvrakSupportAndroid::setAccountChangeClose(bool isClose) { Call(kCloseAccountChange, {JavaArg::Bool(isClose)}); }
void OvrakSupportAndroid::submitGameProgressPoint(const std::string& point, const std::string& extra) {
  Call(kGameProgressPoint, {JavaArg::Str(point), JavaArg::Str(extra)});
}
void OvrakSupportAndroid::playRewardedAd(const std::string& id) { Call(kRewardAd, {JavaArg::Str(id)}); }
void OvrakSupportAndroid::playInsterstitialAd(const std::string& id) { Call(kInterstitialAd, {JavaArg::Str(id)}); }

bool OvrakSupportAndroid::SendMessage(const std::string& objectName, const std::string& method,
                                      const std::string& json) {
  yl::GameObject* go = yl::World::Get().Find(objectName, true);
  // A missing object and an object without a listener component end the same way, with one log
  // line and false.
  auto* listener = go ? go->GetComponent<OvrakSDKListener>() : nullptr;
  if (!listener) {
    LLog::LogError("[OVRAKSDK] 回调对象不存在: " + objectName + " " + method);
    return false;
  }
  return listener->HandleMessage(method, json);
}

}  // namespace ovraksdk
