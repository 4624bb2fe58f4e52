/*
 * Passes each SDK request through two thin layers down to the Android bridge: the facade OvrakSDK
 * calls OvrakSDKImp, which calls OvrakSupportAndroid with the same arguments. Neither layer keeps
 * state, checks an argument or returns a result, so a request added to the facade needs its
 * matching line in both. Answers do not come back along this path; they arrive later as messages
 * to the listener object.
 */
#include "game/platform/OvrakSDK.h"

#include "game/platform/OvrakSDKImp.h"
#include "game/platform/OvrakSupportAndroid.h"

namespace ovraksdk {

// Built on the first call, and C++ runs that initialisation once even if several threads arrive
// together.
OvrakSDK& OvrakSDK::getInstance() {
  static OvrakSDK ins;
  return ins;
}

OvrakSDKImp& OvrakSDKImp::getInstance() {
  static OvrakSDKImp ins;
  return ins;
}

namespace {
// Looked up on each call instead of being held in a global, so nothing here depends on the order
// in which globals of different source files are built.
OvrakSDKImp& Imp() { return OvrakSDKImp::getInstance(); }
OvrakSupportAndroid& Bridge() { return OvrakSupportAndroid::getInstance(); }
}  // namespace

void OvrakSDK::setListener(OvrakSDKListener* l) { Imp().setListener(l); }
void OvrakSDK::init() { Imp().init(); }
void OvrakSDK::login() { Imp().login(); }
void OvrakSDK::logout() { Imp().logout(); }
void OvrakSDK::exit() { Imp().exit(); }
// A null record is passed on untouched, so the case is decided below both layers.
void OvrakSDK::submitRoleInfo(const RoleInfo* r) { Imp().submitRoleInfo(r); }
void OvrakSDK::openUserCenter() { Imp().openUserCenter(); }
void OvrakSDK::uploadArchivesFile(const std::string& p, const std::optional<std::string>& n) {
  Imp().uploadArchivesFile(p, n);
}
void OvrakSDK::downloadArchivesFile(bool d, const std::string& p) { Imp().downloadArchivesFile(d, p); }
void OvrakSDK::closeRightAgeFloatView() { Imp().closeRightAgeFloatView(); }
void OvrakSDK::setAccountChangeClose(bool c) { Imp().setAccountChangeClose(c); }
void OvrakSDK::submitGameProgressPoint(const std::string& p, const std::string& e) { Imp().submitGameProgressPoint(p, e); }
void OvrakSDK::playRewardedAd(const std::string& id) { Imp().playRewardedAd(id); }
void OvrakSDK::playInsterstitialAd(const std::string& id) { Imp().playInsterstitialAd(id); }

void OvrakSDKImp::setListener(OvrakSDKListener* l) { Bridge().setListener(l); }
void OvrakSDKImp::init() { Bridge().init(); }
void OvrakSDKImp::login() { Bridge().login(); }
void OvrakSDKImp::logout() { Bridge().logout(); }
void OvrakSDKImp::exit() { Bridge().exit(); }
void OvrakSDKImp::submitRoleInfo(const RoleInfo* r) { Bridge().submitRoleInfo(r); }
void OvrakSDKImp::openUserCenter() { Bridge().openUserCenter(); }
void OvrakSDKImp::uploadArchivesFile(const std::string& p, const std::optional<std::string>& n) {
  Bridge().uploadArchivesFile(p, n);
}
void OvrakSDKImp::downloadArchivesFile(bool d, const std::string& p) { Bridge().downloadArchivesFile(d, p); }
void OvrakSDKImp::closeRightAgeFloatView() { Bridge().closeRightAgeFloatView(); }
void OvrakSDKImp::setAccountChangeClose(bool c) { Bridge().setAccountChangeClose(c); }
void OvrakSDKImp::submitGameProgressPoint(const std::string& p, const std::string& e) {
  Bridge().submitGameProgressPoint(p, e);
}
void OvrakSDKImp::playRewardedAd(const std::string& id) { Bridge().playRewardedAd(id); }
void OvrakSDKImp::playInsterstitialAd(const std::string& id) { Bridge().playInsterstitialAd(id); }

}  // namespace ovraksdk
