#pragma once
// The game's sound desk: one-shot and repeating 2D sounds under its own object, fades of the
// listener and of single sources, the music volume from the stored slider value, and the voice
// routing (outdoors or in caves). Lives under the application root for the whole run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "game/audio/VolumeCurve.h"
#include "game/core/IManager.h"
#include "game/core/MonoSingleton.h"

class AudioManager : public MonoSingleton<AudioManager>, public IManager {
 public:
  // Preference keys: the music slider (int), and the desktop's effects and voice levels (0..1).
  static constexpr const char* kBGMVOLUME = "BGMVOLUME";
  static constexpr const char* kEFFECTSVOLUME = "EFFECTSVOLUME";
  static constexpr const char* kVOICEVOLUME = "VOICEVOLUME";
  static constexpr int kDefaultBgmVolume = -15;
  static constexpr const char* kBgmParameter = "BGM_Volume";

  // Scene settings.
  VolumeCurve bgmCurve;  // slider value -> "BGM_Volume" in dB
  std::shared_ptr<yl::AudioClip> audio_GetChar, audio_ObjectDown, audio_uiClick;
  std::string bgmAudioMixer = "Music";  // the group "BGM_Volume" attenuates
  std::string eventMixer = "Effects", uiMixer = "UI";
  std::string voiceMixer = "Voice", caveVoiceMixer = "CaveVoice";
  yl::Vec2 getCharPitch{0.95f, 1.05f};
  yl::Vec2 objectDownPitch{0.95f, 1.05f};

  // Repeating sounds now alive, oldest first.
  struct LoopAudio {
    yl::Ref<yl::AudioSource> source;
    yl::TimerHandle timer;
  };
  std::vector<LoopAudio> listLoopAudios;
  int bgmVolume = kDefaultBgmVolume;

  AudioManager();

  void Init() override;

  // Plays `audioClip` on a fresh source under this object. Without `audioMixer` the effects group
  // is used. A repeating sound restarts every (clip length + delay) seconds until Stop2DAudio or
  // Dispose; a one-shot destroys its object when it ends and then calls `cb`. Null for no clip.
  yl::AudioSource* Play2DAudio(std::shared_ptr<yl::AudioClip> audioClip, std::optional<float> delay = {},
                               bool isLoop = false, std::optional<yl::Vec2> randomPitchV2 = {},
                               float volume = 1.0f, const std::string& audioMixer = {},
                               std::function<void()> cb = nullptr);
  // The newest repeating sound of that clip: destroyed and forgotten, or only silenced.
  void Stop2DAudio(const std::shared_ptr<yl::AudioClip>& audioClip, bool isDestory = false);

  void DoFadeAudioListenerVomule(float startVomule, float targetVomule, float duration = 1.0f);
  // startVomule < 0 starts from the source's current volume.
  yl::TweenPtr DoFadeAudioSource(yl::AudioSource* audioSource, float targetVolume, float startVomule = -1.0f,
                                 float duration = 1.0f, std::function<void()> callback = nullptr);

  void PlayOnGetAudio();
  void PlayObjectDown(std::optional<float> delay = {});
  void PlayUIClick();

  // Music slider: applied at once, stored only by SaveBgmVolume.
  void SetBgmVolume(int _bgmVolume);
  // The stored value, not the current one.
  float GetBgmVolume() const;
  void SaveBgmVolume();

  // Desktop levels of effects (effects and interface groups) and voices (both voice groups),
  // 0..1, applied at once and stored when `save`.
  float GetEffectsVolume() const;
  void SetEffectsVolume(float v, bool save = true);
  float GetVoiceVolume() const;
  void SetVoiceVolume(float v, bool save = true);

  // The voice group for a line spoken outdoors or in a cave; RouteVoice puts a source on it.
  const std::string& VoiceGroup(bool inCave) const { return inCave ? caveVoiceMixer : voiceMixer; }
  bool RouteVoice(yl::AudioSource* source, bool inCave) const;

  // End of a chapter: every repeating sound goes, newest first. One-shots end by themselves.
  void Dispose();

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  void StartPlay(yl::AudioSource* src, std::optional<float> delay, std::optional<yl::Vec2> pitch);
  void ApplyLevels();
};
