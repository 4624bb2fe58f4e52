#pragma once
// JSON helpers over nlohmann-json. A record type T takes part by providing to_json(json&, const T&)
// and from_json(const json&, T&); from_json must set only the keys present in the text (use
// JsonField), so that parsing into a fresh T leaves absent fields at their defaults and
// FromJsonOverwrite keeps them. Parse errors and type mismatches throw nlohmann::json::exception.
#include <nlohmann/json.hpp>

#include <string>

namespace json_detail {
inline std::string Wrap(const std::string& prefix, const std::string& text) {
  return "{ \"" + prefix + "\": " + text + "}";
}
}  // namespace json_detail

// Reads j[key] into field when the key is present; a value of the wrong type (or out of range for
// the field) throws, so a damaged file is never half-read silently.
template <class F> void JsonField(const nlohmann::json& j, const char* key, F& field) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "expected a JSON object", &j);
  auto it = j.find(key);
  if (it == j.end()) return;
  if constexpr (std::is_integral_v<F> && !std::is_same_v<F, bool>) {
    if (!it->is_number_integer())
      throw nlohmann::json::type_error::create(302, std::string("\"") + key + "\" is not an integer", &j);
    if (it->is_number_unsigned()) {
      auto v = it->get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<F>::max()))
        throw nlohmann::json::out_of_range::create(406, std::string("\"") + key + "\" is out of range", &j);
    } else {
      auto v = it->get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<F>::min()) ||
          (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<F>::max())))
        throw nlohmann::json::out_of_range::create(406, std::string("\"") + key + "\" is out of range", &j);
    }
  }
  field = it->get<F>();
}
// The same for rows of the cooked tables, where a null cell reads as absent.
template <class F> void JsonCell(const nlohmann::json& row, const char* key, F& field) {
  if (auto it = row.find(key); it != row.end() && !it->is_null()) JsonField(row, key, field);
}

struct JsonObjectUtility {
  template <class T> static std::string ToJsonArray(const T& t, bool prettyPrint = false) {
    nlohmann::json j = t;
    return prettyPrint ? j.dump(4) : j.dump();
  }
  template <class T> static std::string ToJsonObject(const T& t, const std::string& prefix, bool prettyPrint = false) {
    return json_detail::Wrap(prefix, ToJsonArray(t, prettyPrint));
  }
  static std::string ToJsonObject(const std::string& srcJson, const std::string& prefix) {
    return json_detail::Wrap(prefix, srcJson);
  }
  template <class T> static T FormJson(const std::string& strJsonArray) {
    T t{};
    from_json(nlohmann::json::parse(strJsonArray), t);
    return t;
  }
  // With a prefix the text (typically an array) is wrapped as { "prefix": text} and that wrapper
  // is parsed into T, whose field named like the prefix receives the array.
  template <class T> static T FormJson(const std::string& strJsonArray, const std::string& prefix) {
    if (prefix.empty()) return FormJson<T>(strJsonArray);
    return FormJson<T>(json_detail::Wrap(prefix, strJsonArray));
  }
  template <class T> static void FromJsonOverwrite(const std::string& strJson, T& object) {
    from_json(nlohmann::json::parse(strJson), object);
  }
};
