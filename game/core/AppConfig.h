#pragma once
// The application configuration read from the encrypted AppConfig.json at boot.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ParamsKV {
  std::string key;
  std::string value;
  bool operator==(const ParamsKV&) const = default;
};
void to_json(nlohmann::json& j, const ParamsKV& p);
void from_json(const nlohmann::json& j, ParamsKV& p);

struct AppConfig {
  std::uint8_t Fps = 30;
  bool MutilTouch = true;
  bool NeverSleep = true;
  bool LogEnable = true;
  bool LogTrace = false;
  bool ConsoleEnable = false;
  bool LoadABFromStreaming = false;
  std::string RemoteABAssetsUri;
  std::string ABEncryptKey;
  std::string ABManifestName = "assetbundle";
  std::string ABManifestJsonName = "assetbundleinfo.json";
  std::string ABExtensionName;
  std::vector<ParamsKV> ListParams;

  // The value of the first parameter with this key; nullopt (and a yellow log line) when the key
  // is not listed or its value is empty.
  std::optional<std::string> GetValue(const std::string& key) const;

  // Fills a record from decrypted configuration text: defaults, overwritten by the keys present.
  // Throws nlohmann::json::exception on bad JSON or a field of the wrong type.
  static AppConfig FromJsonText(const std::string& text);
  // Decrypts and parses the raw file bytes; nullopt with a log line naming the fault.
  static std::optional<AppConfig> FromFileBytes(const std::string& bytes, const std::string& key,
                                                const std::string& iv, std::string* plainText = nullptr);
};
void to_json(nlohmann::json& j, const AppConfig& c);
void from_json(const nlohmann::json& j, AppConfig& c);
