// "pitch" and "volume" of an AudioSource as animatable properties, so an Animator state or a
// timeline property track can sweep a sound the way it moves an object.
#include "engine/anim/PropertyTrack.h"
#include "engine/audio/AudioSource.h"

namespace yl {
namespace {

bool SetAudioProperty(GameObject* go, const std::string& prop, const AnimValue& v) {
  if (prop != "pitch" && prop != "volume") return false;
  if (v.kind != AnimValue::Number && v.kind != AnimValue::Vector) return false;
  auto sources = go->GetComponents<AudioSource>();
  if (sources.empty()) return false;
  for (auto* s : sources) {
    if (prop == "pitch") s->SetPitch(v.f());
    else s->SetVolume(v.f());
  }
  return true;
}

const bool registered = (PropertyBindings::Register(SetAudioProperty), true);

}  // namespace
}  // namespace yl
