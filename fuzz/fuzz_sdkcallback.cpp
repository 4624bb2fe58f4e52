#include "engine/core/Scene.h"
#include "fuzz/FuzzKeys.h"
#include "game/platform/OvrakSDKListener.h"
#include "game/platform/SDK_Ovrak.h"

// The publisher's answers: the first byte picks the callback, the rest is its JSON text, handed
// to the game's controller as the SDK would hand it over. Every record reader is tried as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuiet();
  if (size == 0) return 0;
  static SDK_Ovrak* sdk = yl::GameObject::Create("SDK_Ovrak")->AddComponent<SDK_Ovrak>();
  const auto& names = ovraksdk::OvrakSDKListener::CallbackNames();
  const std::string& method = names[data[0] % names.size()];
  std::string json(reinterpret_cast<const char*>(data + 1), size - 1);
  sdk->needDownload = (data[0] / names.size()) % 2 == 0;
  if (!sdk->HandleMessage(method, json)) __builtin_trap();
  if (!sdk->InvokeAction(method, {json})) __builtin_trap();
  (void)ovraksdk::ParseRoleInfo(json);
  (void)ovraksdk::ParseUserInfo(json);
  (void)ovraksdk::ParseErrorInfo(json);
  (void)ovraksdk::ParseArchivesInfo(json);
  (void)ovraksdk::ParseRealNameStatusInfo(json);
  (void)ovraksdk::ParseAdInfo(json);
  return 0;
}
