/*
 * Turns the encrypted configuration file into an AppConfig and looks up its free-form parameters.
 * FromFileBytes decrypts the bytes and passes the text to FromJsonText, which lays the keys it
 * finds over a default record through from_json. FromJsonText lets parse errors through as
 * exceptions; FromFileBytes catches them, so its callers see a log line and nullopt.
 */
#include "game/core/AppConfig.h"

#include "game/core/EncryptUtility.h"
#include "game/core/JsonObjectUtility.h"
#include "game/core/LLog.h"

void to_json(nlohmann::json& j, const ParamsKV& p) { j = {{"key", p.key}, {"value", p.value}}; }
void from_json(const nlohmann::json& j, ParamsKV& p) {
  JsonField(j, "key", p.key);
  JsonField(j, "value", p.value);
}

void to_json(nlohmann::json& j, const AppConfig& c) {
  j = nlohmann::json::object();
  j["Fps"] = c.Fps;
  j["MutilTouch"] = c.MutilTouch;
  j["NeverSleep"] = c.NeverSleep;
  j["LogEnable"] = c.LogEnable;
  j["LogTrace"] = c.LogTrace;
  j["ConsoleEnable"] = c.ConsoleEnable;
  j["LoadABFromStreaming"] = c.LoadABFromStreaming;
  j["RemoteABAssetsUri"] = c.RemoteABAssetsUri;
  j["ABEncryptKey"] = c.ABEncryptKey;
  j["ABManifestName"] = c.ABManifestName;
  j["ABManifestJsonName"] = c.ABManifestJsonName;
  j["ABExtensionName"] = c.ABExtensionName;
  j["ListParams"] = c.ListParams;
}

// Fields are filled one after another, so an exception halfway leaves the earlier ones changed.
// FromJsonText works on a local record, and no half-filled one gets out.
void from_json(const nlohmann::json& j, AppConfig& c) {
  JsonField(j, "Fps", c.Fps);
  JsonField(j, "MutilTouch", c.MutilTouch);
  JsonField(j, "NeverSleep", c.NeverSleep);
  JsonField(j, "LogEnable", c.LogEnable);
  JsonField(j, "LogTrace", c.LogTrace);
  JsonField(j, "ConsoleEnable", c.ConsoleEnable);
  JsonField(j, "LoadABFromStreaming", c.LoadABFromStreaming);
  JsonField(j, "RemoteABAssetsUri", c.RemoteABAssetsUri);
  JsonField(j, "ABEncryptKey", c.ABEncryptKey);
  JsonField(j, "ABManifestName", c.ABManifestName);
  JsonField(j, "ABManifestJsonName", c.ABManifestJsonName);
  JsonField(j, "ABExtensionName", c.ABExtensionName);
  // Indexing a const JSON object needs the key to be there, hence the test first. Without the key
  // the list stays as it was; an explicit null is not an array and throws.
  if (j.contains("ListParams")) {
    const auto& arr = j["ListParams"];
    if (!arr.is_array()) throw nlohmann::json::type_error::create(302, "\"ListParams\" is not an array", &j);
    c.ListParams.clear();
    for (const auto& e : arr) {
      ParamsKV p;
      from_json(e, p);
      c.ListParams.push_back(std::move(p));
    }
  }
}

std::optional<std::string> AppConfig::GetValue(const std::string& key) const {
  for (const auto& p : ListParams) {
    if (p.key != key) continue;
    // The first match settles it: with a key listed first with an empty value and then with "x",
    // the result is nullopt, not "x".
    if (p.value.empty()) break;
    return p.value;
  }
  LLog::Log(RichString::ColorYellow("appconfig该key:" + key + " 没有对应value"));
  return std::nullopt;
}

AppConfig AppConfig::FromJsonText(const std::string& text) {
  AppConfig c;
  JsonObjectUtility::FromJsonOverwrite(text, c);
  return c;
}

std::optional<AppConfig> AppConfig::FromFileBytes(const std::string& bytes, const std::string& key,
                                                  const std::string& iv, std::string* plainText) {
  std::optional<yl::Bytes> plain;
  try {
    // Decryption can fail in two ways, by exception or by an empty optional, and both end in
    // nullopt.
    plain = EncryptUtility::AESDecrypt(yl::AsBytes(bytes), key, iv);
  } catch (const std::exception& e) {
    LLog::LogError(std::string("AppConfig.json 解密失败: ") + e.what());
    return std::nullopt;
  }
  if (!plain) return std::nullopt;  // the AES routine logged the key or IV fault
  std::string text = yl::ToString(*plain);
  // Handed out before parsing, so the caller has the text even when the JSON turns out bad; after
  // a failed decryption it is left untouched.
  if (plainText) *plainText = text;
  try {
    return FromJsonText(text);
  } catch (const std::exception& e) {
    LLog::LogError(std::string("AppConfig.json 解析失败: ") + e.what());
    return std::nullopt;
  }
}
