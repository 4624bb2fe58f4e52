#pragma once
// What the SDK bridge talks to: the Java activity object that fronts the publisher's SDK. On
// Android it is the real activity reached over JNI (android/); with --platform phone on a desktop
// it is the publisher simulator. Requests are method calls by name with String and Boolean
// arguments; answers come back later as messages to the listener object (see
// OvrakSupportAndroid::SendMessage).
#include <string>
#include <vector>

namespace ovraksdk {

// One argument of a Java call: a String (possibly null) or a boxed Boolean.
struct JavaArg {
  enum class Kind { String, Null, Boolean };
  Kind kind = Kind::Null;
  std::string text;
  bool flag = false;

  static JavaArg Str(std::string s) { return {Kind::String, std::move(s), false}; }
  static JavaArg NullString() { return {Kind::Null, {}, false}; }
  static JavaArg Bool(bool b) { return {Kind::Boolean, {}, b}; }
  bool IsStringLike() const { return kind != Kind::Boolean; }
  bool operator==(const JavaArg&) const = default;
};

class JavaActivity {
 public:
  virtual ~JavaActivity() = default;
  // Calls the activity's method `method(args...)` returning void. False when the call could not
  // be made (no such method, the VM refused); the bridge logs it.
  virtual bool Call(const std::string& method, const std::vector<JavaArg>& args) = 0;
};

}  // namespace ovraksdk
