/*
 * Handles the moth's fly-off action and the lever that moves the stone bridge. A pointer click on
 * the handle and the "Click" action both end in AI_Antan_Switch::Click, which alone flips isOpen
 * and starts the matching tip, handle turn, animation and sounds.
 */
#include "game/chapters/antan/AntanActors.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"
#include "game/world/EventTriggerListener.h"

bool AI_Antan_Butter::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action != "FlyToEndPos") return Flier::InvokeAction(action, args);
  FlyOff();
  return true;
}

void AI_Antan_Switch::Start() {
  yl::Transform* handle = switch_trans.Get();
  // Without a handle there is nothing to listen to, but the "Click" action still works.
  if (!handle) return;
  yl::Ref<AI_Antan_Switch> self(this);
  EventTriggerListener::Execute(handle->gameObject())->OnMouseClick.AddListener([self](yl::PointerEventData&) {
    if (self) self->Click();
  });
}

bool AI_Antan_Switch::Click() {
  float now = yl::Time::time;
  // A refused click leaves clickTimer alone, so impatient clicking does not lengthen the wait:
  // after a click taken at 10, one at 12 is refused and one at 12.5 is taken.
  if (!Accepts(now, clickTimer)) return false;
  clickTimer = now;
  ++acceptedClicks;
  Play(audioSwitch);
  // The rest of the method works from the state before the click. From the default isOpen = true,
  // the first click shows the tip, turns the handle to 45 and plays "shiqiaoIN"; the next hides
  // the tip, turns it back to 0 and plays "shiqiaoOUT".
  bool wasOpen = isOpen;
  isOpen = !isOpen;
  if (auto* tip = tipQiao.Get()) tip->SetActive(wasOpen);
  // An older turn must not keep writing the same rotation as the new one.
  if (turn_) turn_->Kill();
  if (auto* handle = switch_trans.Get())
    turn_ = yl::Tweens::LocalRotate(handle, {0, 0, wasOpen ? kHandleAngle : 0.f}, kHandleTime);
  if (auto* a = bridgeAnimator.Get()) a->Play(wasOpen ? "shiqiaoIN" : "shiqiaoOUT");
  Play(wasOpen ? storebridgeIn : storebridgeOut);
  return true;
}

void AI_Antan_Switch::Play(const std::shared_ptr<yl::AudioClip>& clip) {
  if (!clip) return;
  if (auto* a = yl::FindObjectOfType<AudioManager>(true)) a->Play2DAudio(clip);
}

void AI_Antan_Switch::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("switch_trans", switch_trans);
  r.ReadRef("tipQiao", tipQiao);
  r.ReadRef("bridgeAnimator", bridgeAnimator);
  std::string clip;
  if (r.Read("audioSwitch", clip)) audioSwitch = yl::Audio::LoadClip(clip);
  if (r.Read("storebridgeIn", clip)) storebridgeIn = yl::Audio::LoadClip(clip);
  if (r.Read("storebridgeOut", clip)) storebridgeOut = yl::Audio::LoadClip(clip);
  r.Read("isOpen", isOpen);
}

bool AI_Antan_Switch::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action != "Click") return false;
  Click();
  return true;
}

bool AI_Antan_Switch::DriverGet(const std::string& name, std::string& out) const {
  if (name == "isOpen") out = isOpen ? "true" : "false";
  else if (name == "clicks") out = std::to_string(acceptedClicks);
  else if (name == "handleAngle") out = std::to_string(switch_trans ? switch_trans->localEulerAngles().z : 0.f);
  else return false;
  return true;
}

YL_REGISTER_COMPONENT(AI_Antan_Butter);
YL_REGISTER_COMPONENT(AI_Antan_Switch);
