/*
 * Turns the SDK's text callbacks into typed calls. A message enters through HandleMessage or
 * InvokeAction, is looked up by name in the Entries table, and runs the entry that takes the JSON
 * text; that entry parses the text into a record and calls the virtual overload of the same name,
 * which a subclass overrides. CallbackJson does the lenient reading, so a bad or missing field
 * becomes an empty value and the callback still goes through. A new callback needs its
 * declarations, an OVRAK_ENTRY line and a row in Entries.
 */
#include "game/platform/OvrakSDKListener.h"

#include <charconv>
#include <limits>
#include <utility>

#include "game/core/LLog.h"

namespace ovraksdk {

// The false argument turns off parse exceptions, so broken text yields a discarded value. That
// value, and valid JSON such as [1] or 5, is replaced by null, which leaves j_ either an object or
// null.
CallbackJson::CallbackJson(const std::string& text) : j_(nlohmann::json::parse(text, nullptr, false)) {
  if (!j_.is_object()) j_ = nlohmann::json();
}

// The pointer refers into j_, so it must not outlive this reader. Null means the key is absent; a
// key present with a JSON null still returns a pointer, and callers handle that themselves.
const nlohmann::json* CallbackJson::Find(const char* key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  return it == j_.end() ? nullptr : &*it;
}

// Numbers and booleans come back as their JSON text, so a userId sent as 12 reads as "12". Arrays
// and objects read as "".
std::string CallbackJson::GetString(const char* key) const {
  const nlohmann::json* v = Find(key);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number() || v->is_boolean()) return v->dump();
  return {};
}

// Only the listed spellings count as true: "TRUE" and "yes" read as false, and so does a fraction
// such as 1.0, because it is not an integer number.
bool CallbackJson::GetBool(const char* key) const {
  const nlohmann::json* v = Find(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number_integer()) return v->get<std::int64_t>() != 0;
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return s == "true" || s == "True" || s == "1";
  }
  return false;
}

// Any value that does not fit in 32 bits reads as 0 instead of being cut down or clamped, so a
// caller cannot tell it from a missing key.
std::int32_t CallbackJson::GetInt(const char* key) const {
  const nlohmann::json* v = Find(key);
  if (!v) return 0;
  std::int64_t n = 0;
  if (v->is_number_integer()) {
    // Large unsigned values must be refused before the signed conversion: 18446744073709551615
    // would turn into -1 and then pass the range check at the end.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
      return 0;
    n = v->get<std::int64_t>();
  } else if (v->is_number_float()) {
    double d = v->get<double>();
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. The negated form also refuses NaN. The cast drops the fraction, so 17.9 gives
    // 17.
    if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max())) return 0;
    n = static_cast<std::int64_t>(d);
  } else if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // The whole text has to be a number: "18" gives 18, while "18 ", "+18" and "" give 0.
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
  } else {
    return 0;
  }
  // Still needed for negative integers and for numeric text, neither of which has been checked
  // against 32 bits so far.
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(n);
}

namespace {
// A callback whose text is not a JSON object still reaches the game (with empty fields) so a
// flow waiting on it goes on; the text is logged so the fault can be found.
CallbackJson Read(const char* callback, const std::string& json) {
  CallbackJson j(json);
  if (!j.Valid()) LLog::LogError(std::string("[OVRAKSDK] ") + callback + " 回调数据无法解析: " + json);
  return j;
}
}  // namespace

// The record is filled by position, so this order has to match the field order of RoleInfo; since
// all fields are strings, a swap would compile without complaint.
RoleInfo ParseRoleInfo(const std::string& json) {
  CallbackJson j(json);
  return {j.GetString("scene"),      j.GetString("roleId"),   j.GetString("roleName"), j.GetString("roleLevel"),
          j.GetString("serverId"),   j.GetString("serverName"), j.GetString("vipLevel"), j.GetString("power"),
          j.GetString("createTime"), j.GetString("balance"),  j.GetString("currency")};
}
UserInfo ParseUserInfo(const std::string& json) {
  CallbackJson j(json);
  return {j.GetString("userId"), j.GetString("userName"), j.GetString("vsign"), j.GetString("time")};
}
ErrorInfo ParseErrorInfo(const std::string& json) { return {CallbackJson(json).GetString("msg")}; }
ArchivesInfo ParseArchivesInfo(const std::string& json) {
  CallbackJson j(json);
  return {j.GetString("downloadAddress"), j.GetString("filePath")};
}
RealNameStatusInfo ParseRealNameStatusInfo(const std::string& json) {
  CallbackJson j(json);
  return {j.GetBool("isReal"), j.GetBool("isAdult"), j.GetInt("age")};
}
AdInfo ParseAdInfo(const std::string& json) {
  CallbackJson j(json);
  return {j.GetString("msg"), j.GetString("placementId"), j.GetBool("isDisconnected")};
}

// Entries: without keys the typed operation is called directly; with keys the text is read into
// the record first.
#define OVRAK_ENTRY_PLAIN(name) \
  void OvrakSDKListener::name(const std::string&) { name(); }
// Read is called just for its logging and its result is dropped; the Parse function reads the text
// again. The inner call passes a record, so overload resolution picks the virtual operation and
// not this entry. Entries made by OVRAK_ENTRY_PLAIN ignore their text, so bad JSON there is not
// logged.
#define OVRAK_ENTRY(name, Record)                          \
  void OvrakSDKListener::name(const std::string& json) {   \
    Read(#name, json);                                     \
    name(Parse##Record(json));                             \
  }

OVRAK_ENTRY_PLAIN(onInitSuccess)
OVRAK_ENTRY(onInitFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onAdInitSuccess)
OVRAK_ENTRY(onAdInitFailure, ErrorInfo)
OVRAK_ENTRY(onLoginSuccess, UserInfo)
OVRAK_ENTRY(onLoginFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onLogoutSuccess)
OVRAK_ENTRY(onLogoutFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onExitGame)
OVRAK_ENTRY_PLAIN(onContinueGame)
OVRAK_ENTRY_PLAIN(onSubmitRoleInfoSuccess)
OVRAK_ENTRY(onSubmitRoleInfoFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onOpenUserCenterSuccess)
OVRAK_ENTRY(onOpenUserCenterFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onCloseUserCenter)
OVRAK_ENTRY(onRewardedAdStartPlay, AdInfo)
OVRAK_ENTRY(onRewardedAdEndPlay, AdInfo)
OVRAK_ENTRY(onRewardedAdPlayFailure, AdInfo)
OVRAK_ENTRY(onRewardedAdClicked, AdInfo)
OVRAK_ENTRY(onRewardedAdReward, AdInfo)
OVRAK_ENTRY(onRewardedAdClosed, AdInfo)
OVRAK_ENTRY(onInterstitialAdStardPlay, AdInfo)
OVRAK_ENTRY(onInterstitialAdEndPlay, AdInfo)
OVRAK_ENTRY(onInterstitialAdPlayFailure, AdInfo)
OVRAK_ENTRY(onInterstitialAdShow, AdInfo)
OVRAK_ENTRY(onInterstitialAdShowFailure, AdInfo)
OVRAK_ENTRY(onInterstitialAdClicked, AdInfo)
OVRAK_ENTRY(onInterstitialAdClosed, AdInfo)
OVRAK_ENTRY(onGetRealNameStatusSuccess, RealNameStatusInfo)
OVRAK_ENTRY(onGetRealNameStatusFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onUploadArchivesFileSuccess)
OVRAK_ENTRY(onUploadArchivesFileFailure, ErrorInfo)
OVRAK_ENTRY(onDownloadArchivesFileSuccess, ArchivesInfo)
OVRAK_ENTRY(onDownloadArchivesFileFailure, ErrorInfo)
OVRAK_ENTRY_PLAIN(onSubmitGameProgressPointSuccess)
OVRAK_ENTRY(onSubmitGameProgressPointFailure, ErrorInfo)

#undef OVRAK_ENTRY
#undef OVRAK_ENTRY_PLAIN

namespace {
using Entry = void (OvrakSDKListener::*)(const std::string&);
// Each callback name has two overloads, and the cast to Entry selects the one taking the JSON
// text. The entries are not virtual, but they call the virtual operations, so a subclass's
// overrides still run. A callback without a row here is treated as unknown.
const std::vector<std::pair<std::string, Entry>>& Entries() {
#define E(name) {#name, static_cast<Entry>(&OvrakSDKListener::name)}
  static const std::vector<std::pair<std::string, Entry>> table = {
      E(onInitSuccess),
      E(onInitFailure),
      E(onAdInitSuccess),
      E(onAdInitFailure),
      E(onLoginSuccess),
      E(onLoginFailure),
      E(onLogoutSuccess),
      E(onLogoutFailure),
      E(onExitGame),
      E(onContinueGame),
      E(onSubmitRoleInfoSuccess),
      E(onSubmitRoleInfoFailure),
      E(onOpenUserCenterSuccess),
      E(onOpenUserCenterFailure),
      E(onCloseUserCenter),
      E(onRewardedAdStartPlay),
      E(onRewardedAdEndPlay),
      E(onRewardedAdPlayFailure),
      E(onRewardedAdClicked),
      E(onRewardedAdReward),
      E(onRewardedAdClosed),
      E(onInterstitialAdStardPlay),
      E(onInterstitialAdEndPlay),
      E(onInterstitialAdPlayFailure),
      E(onInterstitialAdShow),
      E(onInterstitialAdShowFailure),
      E(onInterstitialAdClicked),
      E(onInterstitialAdClosed),
      E(onGetRealNameStatusSuccess),
      E(onGetRealNameStatusFailure),
      E(onUploadArchivesFileSuccess),
      E(onUploadArchivesFileFailure),
      E(onDownloadArchivesFileSuccess),
      E(onDownloadArchivesFileFailure),
      E(onSubmitGameProgressPointSuccess),
      E(onSubmitGameProgressPointFailure),
  };
#undef E
  return table;
}
}  // namespace

const std::vector<std::string>& OvrakSDKListener::CallbackNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (auto& [n, e] : Entries()) v.push_back(n);
    return v;
  }();
  return names;
}

// The match is exact and case-sensitive, and the operation has finished by the time true is
// returned.
bool OvrakSDKListener::HandleMessage(const std::string& method, const std::string& json) {
  for (auto& [n, e] : Entries())
    if (n == method) {
      (this->*e)(json);
      return true;
    }
  LLog::LogError("[OVRAKSDK] 未知的回调: " + method + " " + json);
  return false;
}

// Works like HandleMessage, except that an unknown name returns false without a log line. Without
// arguments the text is "", which the record entries log as unreadable before they call the
// operation with empty fields.
bool OvrakSDKListener::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  for (auto& [n, e] : Entries())
    if (n == action) {
      (this->*e)(args.empty() ? std::string() : args[0]);
      return true;
    }
  return false;
}

}  // namespace ovraksdk
