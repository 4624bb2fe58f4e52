/*
 * Turns play requests into source objects and stored preferences into mixer levels. Play2DAudio
 * builds one child object per sound and StartPlay starts it; a timer then replays or destroys it,
 * and repeating sounds stay in listLoopAudios, which Stop2DAudio and Dispose walk from the newest
 * back. The music value lives in bgmVolume until it is saved, while effects and voice levels go
 * straight into the preferences, from where ApplyLevels reads them. Delayed callbacks hold a
 * yl::Ref and check it, because a source may be destroyed before they run.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(AudioManager);

namespace {

// Equal names are enough, so a clip loaded twice still matches; a null clip matches nothing, not
// even another null.
bool SameClip(const std::shared_ptr<yl::AudioClip>& a, const std::shared_ptr<yl::AudioClip>& b) {
  if (!a || !b) return false;
  return a == b || a->Name() == b->Name();
}

// Gives null for a missing key or an empty name, which lets ReadSettings keep the clip already
// set.
std::shared_ptr<yl::AudioClip> ReadClip(yl::SettingsReader& r, const char* key) {
  std::string name;
  if (!r.Read(key, name) || name.empty()) return nullptr;
  return yl::Audio::LoadClip(name);
}

// std::stof takes a leading number, so "0.5s" gives 0.5; text without one, or a number out of
// range, throws and gives the fallback.
float ToFloat(const std::string& s, float fallback) {
  try {
    return std::stof(s);
  } catch (...) {
    return fallback;
  }
}

}  // namespace

AudioManager::AudioManager() {
  // Without a curve from the scene the slider value is the attenuation itself.
  bgmCurve.keys = {{-80.f, -80.f}, {20.f, 20.f}};
}

void AudioManager::Init() {
  bgmVolume = yl::Prefs::GetInt(kBGMVOLUME, kDefaultBgmVolume);
  auto& mixer = yl::Audio::Mixer();
  // The parameter is exposed on the music group before it is set below. Without that group an
  // error is logged and the rest of Init still runs.
  if (mixer.Group(bgmAudioMixer)) mixer.ExposeParameter(kBgmParameter, bgmAudioMixer);
  else LLog::LogError("AudioManager: 没有音乐分组 " + bgmAudioMixer);
  mixer.SetParameter(kBgmParameter, bgmCurve.Evaluate(float(bgmVolume)));
  ApplyLevels();
  IsInitDown = true;
  LLog::Log("AudioManager初始化完毕", ColorType::Lime);
}

// The pitch is drawn anew on each call, so a repeating sound varies from one round to the next. A
// missing, zero or negative delay plays at once.
void AudioManager::StartPlay(yl::AudioSource* src, std::optional<float> delay, std::optional<yl::Vec2> pitch) {
  if (pitch) src->SetPitch(yl::Random::Range(pitch->x, pitch->y));
  if (delay && *delay > 0) {
    yl::Ref<yl::AudioSource> ref(src);
    yl::AttachTimer(src, *delay, [ref] {
      if (auto* s = ref.Get()) s->Play();
    });
  } else {
    src->Play();
  }
}

yl::AudioSource* AudioManager::Play2DAudio(std::shared_ptr<yl::AudioClip> audioClip, std::optional<float> delay,
                                           bool isLoop, std::optional<yl::Vec2> randomPitchV2, float volume,
                                           const std::string& audioMixer, std::function<void()> cb) {
  if (!audioClip) {
    LLog::LogError("AudioManager: 播放的音频为null");
    return nullptr;
  }
  yl::GameObject* go = yl::GameObject::Create(audioClip->Name(), transform());
  auto* src = go->AddComponent<yl::AudioSource>();
  // Playing is left to StartPlay, which applies the pitch and the delay first.
  src->playOnAwake = false;
  src->SetGroup(audioMixer.empty() ? eventMixer : audioMixer);
  src->SetClip(audioClip);
  src->SetVolume(volume);

  StartPlay(src, delay, randomPitchV2);
  float wait = delay ? std::max(0.f, *delay) : 0.f;
  float length = float(audioClip->Length());
  if (isLoop) {
    // The repeat timer fires once per period and StartPlay then waits the delay again. A 2 s clip
    // with a 0.5 s delay has a period of 2.5 s: it is heard at 0.5 s, the timer fires at 2.5 s,
    // and it is heard again at 3 s.
    float period = length + wait;
    if (period <= 0) {
      // A silent clip with no delay would repeat every frame.
      LLog::LogWarning("AudioManager: 循环音频长度为0, 只播放一次 " + audioClip->Name());
      listLoopAudios.push_back({yl::Ref<yl::AudioSource>(src), nullptr});
      return src;
    }
    yl::Ref<yl::AudioSource> ref(src);
    auto timer = yl::AttachTimer(
        src, period,
        [this, ref, delay, randomPitchV2] {
          if (auto* s = ref.Get()) StartPlay(s, delay, randomPitchV2);
        },
        nullptr, true);
    listLoopAudios.push_back({ref, timer});
  } else {
    yl::Ref<yl::GameObject> goRef(go);
    yl::AttachTimer(src, wait + length, [goRef] {
      if (auto* g = goRef.Get()) yl::Destroy(g);
    });
    // Attached to the manager, not to the source, whose object is destroyed after the same
    // interval. Repeating sounds never reach this branch, so their `cb` is not called.
    if (cb) yl::AttachTimer(this, length + wait, std::move(cb));
  }
  return src;
}

// Entries whose source is gone are skipped. A sound that is only silenced loses its repeat timer
// but keeps its place in the list and its object until it is destroyed here or by Dispose.
void AudioManager::Stop2DAudio(const std::shared_ptr<yl::AudioClip>& audioClip, bool isDestory) {
  for (auto it = listLoopAudios.rbegin(); it != listLoopAudios.rend(); ++it) {
    yl::AudioSource* src = it->source.Get();
    if (!src || !SameClip(src->clip(), audioClip)) continue;
    if (it->timer) it->timer->Cancel();
    if (isDestory) {
      yl::Destroy(src->gameObject());
      // A reverse iterator's base() points one past its element, so it is stepped first: in a list
      // of three, the newest has base index 3, and the step gives index 2. Erasing invalidates the
      // iterators, hence the return right after.
      listLoopAudios.erase(std::next(it).base());
    } else {
      src->Stop();
    }
    return;
  }
}

void AudioManager::DoFadeAudioListenerVomule(float startVomule, float targetVomule, float duration) {
  auto& mixer = yl::Audio::Mixer();
  mixer.SetListenerVolume(startVomule);
  mixer.FadeListenerVolume(startVomule, targetVomule, duration);
}

yl::TweenPtr AudioManager::DoFadeAudioSource(yl::AudioSource* audioSource, float targetVolume, float startVomule,
                                             float duration, std::function<void()> callback) {
  if (!audioSource) {
    LLog::LogError("AudioManager: 渐变的音源为null");
    return nullptr;
  }
  if (startVomule >= 0) audioSource->SetVolume(startVomule);
  yl::Ref<yl::AudioSource> ref(audioSource);
  auto tw = yl::Tweens::To([ref] { return ref ? ref->volume() : 0.f; },
                           [ref](float v) {
                             if (auto* s = ref.Get()) s->SetVolume(v);
                           },
                           targetVolume, duration);
  tw->SetEase(yl::Ease::Linear)->SetTarget(audioSource);
  // The tween's own target check misses a source that is destroyed while handles to it remain.
  std::weak_ptr<yl::Tween> weak = tw;
  // The tween is captured weakly because a shared pointer inside its own callback would keep it
  // alive for good.
  tw->OnUpdate([ref, weak] {
    if (!ref)
      if (auto t = weak.lock()) t->Kill();
  });
  if (callback)
    tw->OnComplete([ref, cb = std::move(callback)] {
      // The callback is dropped when the source no longer exists at the end of the fade.
      if (ref) cb();
    });
  return tw;
}

void AudioManager::PlayOnGetAudio() { Play2DAudio(audio_GetChar, {}, false, getCharPitch); }

void AudioManager::PlayObjectDown(std::optional<float> delay) {
  Play2DAudio(audio_ObjectDown, delay, false, objectDownPitch);
}

void AudioManager::PlayUIClick() { Play2DAudio(audio_uiClick, {}, false, {}, 1.0f, uiMixer); }

void AudioManager::SetBgmVolume(int _bgmVolume) {
  bgmVolume = _bgmVolume;
  yl::Audio::Mixer().SetParameter(kBgmParameter, bgmCurve.Evaluate(float(bgmVolume)));
}

float AudioManager::GetBgmVolume() const { return float(yl::Prefs::GetInt(kBGMVOLUME, kDefaultBgmVolume)); }

void AudioManager::SaveBgmVolume() {
  yl::Prefs::SetInt(kBGMVOLUME, bgmVolume);
  yl::Prefs::Save();
}

// Clamped on reading as well, since the stored preference may lie outside 0..1.
float AudioManager::GetEffectsVolume() const { return std::clamp(yl::Prefs::GetFloat(kEFFECTSVOLUME, 1.f), 0.f, 1.f); }
float AudioManager::GetVoiceVolume() const { return std::clamp(yl::Prefs::GetFloat(kVOICEVOLUME, 1.f), 0.f, 1.f); }

void AudioManager::SetEffectsVolume(float v, bool save) {
  // std::clamp passes NaN through, so a non-finite level becomes 1 before it is stored. The
  // preference must be set before ApplyLevels, which reads it back; `save` only decides whether
  // Prefs::Save follows.
  yl::Prefs::SetFloat(kEFFECTSVOLUME, std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f);
  ApplyLevels();
  if (save) yl::Prefs::Save();
}

void AudioManager::SetVoiceVolume(float v, bool save) {
  yl::Prefs::SetFloat(kVOICEVOLUME, std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f);
  ApplyLevels();
  if (save) yl::Prefs::Save();
}

// Takes the levels from the preferences, not from arguments, and skips a group the mixer does not
// have.
void AudioManager::ApplyLevels() {
  auto& mixer = yl::Audio::Mixer();
  float fx = GetEffectsVolume(), vox = GetVoiceVolume();
  for (auto* name : {&eventMixer, &uiMixer})
    if (auto* g = mixer.Group(*name)) g->SetVolume(fx);
  for (auto* name : {&voiceMixer, &caveVoiceMixer})
    if (auto* g = mixer.Group(*name)) g->SetVolume(vox);
}

// False for a null source, otherwise whatever SetGroup answers.
bool AudioManager::RouteVoice(yl::AudioSource* source, bool inCave) const {
  if (!source) return false;
  return source->SetGroup(VoiceGroup(inCave));
}

void AudioManager::Dispose() {
  for (auto it = listLoopAudios.rbegin(); it != listLoopAudios.rend(); ++it) {
    if (auto* src = it->source.Get()) yl::Destroy(src->gameObject());
    // Cancelled even when the source is already gone; the timer is null for a clip of zero length
    // that was played only once.
    if (it->timer) it->timer->Cancel();
  }
  listLoopAudios.clear();
}

void AudioManager::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  if (r.Has("bgmCurve") && !bgmCurve.Read(r.Raw("bgmCurve")))
    LLog::LogError("AudioManager: bgmCurve 应为 [[x, y], ...]");
  if (auto c = ReadClip(r, "audio_GetChar")) audio_GetChar = c;
  if (auto c = ReadClip(r, "audio_ObjectDown")) audio_ObjectDown = c;
  if (auto c = ReadClip(r, "audio_uiClick")) audio_uiClick = c;
  // Init uses this name to expose the music parameter, so a name read after Init does not move it
  // to another group.
  r.Read("bgmAudioMixer", bgmAudioMixer);
  r.Read("eventMixer", eventMixer);
  r.Read("uiMixer", uiMixer);
  r.Read("voiceMixer", voiceMixer);
  r.Read("caveVoiceMixer", caveVoiceMixer);
  r.Read("getCharPitch", getCharPitch);
  r.Read("objectDownPitch", objectDownPitch);
}

// Returns false for an unknown action and for a fade with fewer than two arguments. Unreadable
// numbers do not fail the call: a delay becomes 0, a fade volume or duration 1.
bool AudioManager::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "PlayUIClick") PlayUIClick();
  else if (action == "PlayOnGetAudio") PlayOnGetAudio();
  else if (action == "PlayObjectDown") {
    if (args.empty()) PlayObjectDown();
    else PlayObjectDown(ToFloat(args[0], 0.f));
  } else if (action == "Dispose") Dispose();
  else if (action == "SaveBgmVolume") SaveBgmVolume();
  else if (action == "DoFadeAudioListenerVomule" && args.size() >= 2)
    DoFadeAudioListenerVomule(ToFloat(args[0], 1.f), ToFloat(args[1], 1.f),
                              args.size() > 2 ? ToFloat(args[2], 1.f) : 1.f);
  else return false;
  return true;
}
