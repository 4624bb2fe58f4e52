/*
 * Plays clips either through OpenAL or, when there is no device, by moving a virtual clock, so
 * callers use the same calls in both cases. A play or one-shot fills in a Voice, and
 * AudioSystem::Tick then walks the living sources, which advance their voices from the device's
 * state or from the clock. Volume, pitch and group changes do not wait for that tick: Apply pushes
 * them to the voices at once. The system holds its sources weakly, and on destruction it detaches
 * those still alive before closing the device, because their OpenAL objects must go while the
 * context exists.
 */
#include "engine/audio/AudioSystem.h"

#include <mutex>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace yl {

// The cut-off makes -80 dB and below exactly 0 instead of a tiny remainder; -20 dB gives 0.1, 0 dB
// gives 1 and +20 dB gives 10.
float DbToGain(float dB) {
  if (!(dB > -80.0f)) return 0.0f;  // also catches NaN
  return std::pow(10.0f, dB / 20.0f);
}

// A gain of 0.0001 is -80 dB, so zero, negative and NaN gains return the floor before log10 can
// see them. A gain of 0.5 gives about -6 dB.
float GainToDb(float gain) {
  if (!(gain > 0.0001f)) return -80.0f;
  return std::max(-80.0f, 20.0f * std::log10(gain));
}

namespace {
// Four chunks of a quarter second keep up to about one second queued at normal pitch, which is how
// long a frame may last before a stream runs dry.
constexpr int kStreamBuffers = 4;
constexpr double kStreamChunkSeconds = 0.25;

ALenum FormatFor(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// OpenAL takes mono or stereo; wider clips keep their first two channels.
void Upload(ALuint buf, const int16_t* pcm, int64_t frames, int channels, int rate) {
  // OpenAL wants the size in bytes, hence the factor 2 for 16-bit samples.
  if (channels <= 2) {
    alBufferData(buf, FormatFor(channels), pcm, ALsizei(frames * channels * 2), rate);
    return;
  }
  // With 6 channels, frame 1 starts at pcm[6], so samples 6 and 7 become its left and right.
  std::vector<int16_t> st(size_t(frames) * 2);
  for (int64_t i = 0; i < frames; ++i) {
    st[size_t(i) * 2] = pcm[i * channels];
    st[size_t(i) * 2 + 1] = pcm[i * channels + 1];
  }
  alBufferData(buf, AL_FORMAT_STEREO16, st.data(), ALsizei(frames * 4), rate);
}
}  // namespace

// One sounding clip, either the main one or a one-shot. It holds the clip it was started with, so
// giving the source another clip does not disturb it. The struct has no destructor for its OpenAL
// objects: with a device, Impl::Release must run before a voice is dropped.
struct Voice {
  enum class St { Stopped, Playing, Paused };
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float scale = 1.0f;
  St st = St::Stopped;
  double pos = 0.0;  // virtual clock, seconds into the clip
  ALuint src = 0;
  // Streaming state.
  std::unique_ptr<ClipReader> reader;
  // Owned by this voice and used for streams; decoded clips play from the shared buffers in Impl
  // instead.
  ALuint bufs[kStreamBuffers]{};
  // Mirrors the OpenAL queue, oldest first, so the frame count of an unqueued buffer is known.
  std::deque<std::pair<ALuint, int64_t>> queued;  // buffer, frames in it
  // Starts at the frame playback was started from, not at 0, and wraps at the clip's end when
  // looping.
  int64_t played = 0;                             // frames of buffers already dequeued
  // Set once the reader has nothing more to give; the buffers still queued play out but are not
  // refilled.
  bool eof = false;
};

struct AudioSystem::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool efx = false;
  ALuint reverbSlot = 0, reverbEffect = 0;
  LPALGENEFFECTS alGenEffects = nullptr;
  LPALDELETEEFFECTS alDeleteEffects = nullptr;
  LPALEFFECTI alEffecti = nullptr;
  LPALEFFECTF alEffectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS alGenAuxiliaryEffectSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS alDeleteAuxiliaryEffectSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI alAuxiliaryEffectSloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF alAuxiliaryEffectSlotf = nullptr;
  // Uploaded samples, shared by the voices playing the same clip. The weak pointer keeps this
  // cache from holding clips in memory and tells whether the raw key still belongs to a living
  // clip.
  std::map<const AudioClip*, std::pair<std::weak_ptr<AudioClip>, ALuint>> buffers;
  int purgeCountdown = 0;

  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      // A new clip can be allocated at the address of a dead one. The expired weak pointer exposes
      // that, and the old buffer is replaced instead of being played for the wrong clip.
      if (!it->second.first.expired()) return it->second.second;
      alDeleteBuffers(1, &it->second.second);
      buffers.erase(it);
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    Upload(b, clip->Samples().data(), clip->Frames(), clip->Channels(), clip->SampleRate());
    buffers[clip.get()] = {clip, b};
    return b;
  }

  // Deleting works because OpenAL refuses to delete a buffer still attached to a source, and a
  // voice keeps its clip alive until the buffer has been detached.
  void Purge() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.first.expired()) {
        alDeleteBuffers(1, &it->second.second);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Sets up one shared reverb effect and slot. Any failure leaves efx false, and sound then plays
  // without reverb.
  void InitReverb(const AudioOptions& o) {
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return;
    auto load = [](const char* n) { return alGetProcAddress(n); };
    // EFX functions belong to an extension, so they are looked up at run time; if one is absent,
    // none are used.
    alGenEffects = reinterpret_cast<LPALGENEFFECTS>(load("alGenEffects"));
    alDeleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(load("alDeleteEffects"));
    alEffecti = reinterpret_cast<LPALEFFECTI>(load("alEffecti"));
    alEffectf = reinterpret_cast<LPALEFFECTF>(load("alEffectf"));
    alGenAuxiliaryEffectSlots =
        reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(load("alGenAuxiliaryEffectSlots"));
    alDeleteAuxiliaryEffectSlots =
        reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(load("alDeleteAuxiliaryEffectSlots"));
    alAuxiliaryEffectSloti =
        reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(load("alAuxiliaryEffectSloti"));
    alAuxiliaryEffectSlotf =
        reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(load("alAuxiliaryEffectSlotf"));
    if (!alGenEffects || !alDeleteEffects || !alEffecti || !alEffectf ||
        !alGenAuxiliaryEffectSlots || !alDeleteAuxiliaryEffectSlots || !alAuxiliaryEffectSloti ||
        !alAuxiliaryEffectSlotf)
      return;
    // Clears any older error so that the check below speaks for the effect's creation alone.
    alGetError();
    alGenEffects(1, &reverbEffect);
    alEffecti(reverbEffect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteEffects(1, &reverbEffect);
      reverbEffect = 0;
      return;
    }
    EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_CAVE;
    alEffectf(reverbEffect, AL_REVERB_DENSITY, p.flDensity);
    alEffectf(reverbEffect, AL_REVERB_DIFFUSION, p.flDiffusion);
    alEffectf(reverbEffect, AL_REVERB_GAIN, p.flGain);
    alEffectf(reverbEffect, AL_REVERB_GAINHF, p.flGainHF);
    // The decay time comes from the options instead of the preset, clamped because OpenAL rejects
    // values outside its range.
    alEffectf(reverbEffect, AL_REVERB_DECAY_TIME,
              std::clamp(o.caveDecayTime, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME));
    alEffectf(reverbEffect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    alEffectf(reverbEffect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    alEffectf(reverbEffect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    alEffectf(reverbEffect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    alEffectf(reverbEffect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    alEffectf(reverbEffect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    alEffectf(reverbEffect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    alEffecti(reverbEffect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    alGenAuxiliaryEffectSlots(1, &reverbSlot);
    alAuxiliaryEffectSloti(reverbSlot, AL_EFFECTSLOT_EFFECT, ALint(reverbEffect));
    alAuxiliaryEffectSlotf(reverbSlot, AL_EFFECTSLOT_GAIN, std::clamp(o.caveWetGain, 0.0f, 1.0f));
    // OpenAL keeps the first error until it is read, so this one check covers all the settings
    // above.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteAuxiliaryEffectSlots(1, &reverbSlot);
      alDeleteEffects(1, &reverbEffect);
      reverbSlot = reverbEffect = 0;
      return;
    }
    efx = true;
  }

  // Expects the voices to be released already, since buffers attached to a source cannot be
  // deleted. The context is made non-current before it is destroyed, and the device closes last.
  void Close() {
    if (!device) return;
    Purge();
    for (auto& [k, v] : buffers) alDeleteBuffers(1, &v.second);
    buffers.clear();
    if (reverbSlot) alDeleteAuxiliaryEffectSlots(1, &reverbSlot);
    if (reverbEffect) alDeleteEffects(1, &reverbEffect);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    device = nullptr;
    context = nullptr;
  }

  // --- voices on the device ---

  void EnsureSource(Voice& v) {
    // A voice keeps its source across restarts, so repeated calls cost nothing.
    if (v.src) return;
    alGenSources(1, &v.src);
    // Relative to the listener, at its position and without rolloff: the sound stays centred and
    // distance has no effect.
    alSourcei(v.src, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.src, AL_POSITION, 0, 0, 0);
    alSourcef(v.src, AL_ROLLOFF_FACTOR, 0.0f);
    for (auto& b : v.bufs) b = 0;
    alGenBuffers(kStreamBuffers, v.bufs);
  }

  void Release(Voice& v) {
    if (!v.src) return;
    // Stopping and detaching first frees the buffers from the source, and the source goes before
    // its buffers because a buffer in use cannot be deleted.
    alSourceStop(v.src);
    alSourcei(v.src, AL_BUFFER, 0);
    alDeleteSources(1, &v.src);
    alDeleteBuffers(kStreamBuffers, v.bufs);
    v.src = 0;
    v.queued.clear();
  }

  // Fills one stream buffer; false at the end of a non-looping stream.
  bool FillStream(Voice& v, ALuint buf) {
    const AudioClip& c = *v.clip;
    // A quarter second at 44100 Hz is 11025 frames; the minimum of 1 keeps the request from being
    // empty.
    int64_t want = std::max<int64_t>(1, int64_t(c.SampleRate() * kStreamChunkSeconds));
    std::vector<int16_t> pcm(size_t(want) * c.Channels());
    int64_t got = v.reader->Read(pcm.data(), want);
    // A read that yields nothing means the end, so a loop rewinds and reads again. A short last
    // chunk is queued as it is, and the next buffer then begins at frame 0.
    if (got <= 0 && v.loop && c.Frames() > 0) {
      v.reader->Seek(0);
      got = v.reader->Read(pcm.data(), want);
    }
    if (got <= 0) {
      v.eof = true;
      return false;
    }
    Upload(buf, pcm.data(), got, c.Channels(), c.SampleRate());
    alSourceQueueBuffers(v.src, 1, &buf);
    v.queued.emplace_back(buf, got);
    return true;
  }

  // Begins playback at the given second, also for a voice already playing, and leaves it playing:
  // a caller that wants it paused must pause it afterwards.
  void Start(Voice& v, double at) {
    EnsureSource(v);
    // The source must be stopped and emptied first, as OpenAL does not accept a new buffer on a
    // playing source.
    alSourceStop(v.src);
    alSourcei(v.src, AL_BUFFER, 0);
    v.queued.clear();
    v.eof = false;
    const AudioClip& c = *v.clip;
    if (!c.IsStreaming()) {
      alSourcei(v.src, AL_BUFFER, ALint(BufferFor(v.clip)));
      alSourcei(v.src, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
      alSourcef(v.src, AL_SEC_OFFSET, float(at));
    } else {
      // A looping source would repeat its queue and not report buffers as processed, so streams
      // loop in FillStream instead.
      alSourcei(v.src, AL_LOOPING, AL_FALSE);
      v.reader = c.OpenReader();
      int64_t frame = std::clamp<int64_t>(int64_t(at * c.SampleRate()), 0, c.Frames());
      if (!v.reader || !v.reader->Seek(frame)) {
        // When the reader cannot be opened or positioned the voice is marked stopped; a one-shot
        // in this state is removed by the next SoundSource::Tick.
        v.st = Voice::St::Stopped;
        return;
      }
      // Starting at 2 s in a 44100 Hz clip gives 88200, to which Time adds the device's offset.
      v.played = frame;
      for (ALuint b : v.bufs)
        if (!FillStream(v, b)) break;
    }
    alSourcePlay(v.src);
  }

  // Detaches the sound but keeps the source and stream buffers for the next start; Release is what
  // deletes them.
  void Stop(Voice& v) {
    if (!v.src) return;
    alSourceStop(v.src);
    alSourcei(v.src, AL_BUFFER, 0);
    v.queued.clear();
    v.reader.reset();
  }

  // Follows the device: refills streams, notices ends.
  void Update(Voice& v) {
    if (!v.src || v.st != Voice::St::Playing) return;
    if (v.clip->IsStreaming()) {
      ALint processed = 0;
      alGetSourcei(v.src, AL_BUFFERS_PROCESSED, &processed);
      while (processed-- > 0 && !v.queued.empty()) {
        ALuint b = v.queued.front().first;
        alSourceUnqueueBuffers(v.src, 1, &b);
        v.played += v.queued.front().second;
        // A looped clip of 24000 frames read as 11025, 11025 and 1950 counts up to 24000, which
        // wraps to 0.
        if (v.loop && v.clip->Frames() > 0) v.played %= v.clip->Frames();
        v.queued.pop_front();
        if (!v.eof) FillStream(v, b);
      }
    }
    ALint state = 0;
    alGetSourcei(v.src, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      if (v.clip->IsStreaming() && !v.queued.empty()) {
        alSourcePlay(v.src);  // starved after a long frame; carry on
      } else {
        // Detached before the clip is let go, so that Purge can delete its buffer later.
        Stop(v);
        v.st = Voice::St::Stopped;
        v.clip.reset();
      }
    }
  }

  double Time(const Voice& v) const {
    if (v.st == Voice::St::Stopped || !v.clip) return 0.0;
    if (v.clip->IsStreaming()) {
      ALint off = 0;
      alGetSourcei(v.src, AL_SAMPLE_OFFSET, &off);
      // The device's offset counts from the start of the current queue, so the frames of buffers
      // already removed are added. Near a loop point the sum can pass the clip's end, hence the
      // modulo.
      int64_t f = v.played + off;
      if (v.clip->Frames() > 0) f %= v.clip->Frames();
      return double(f) / v.clip->SampleRate();
    }
    ALfloat sec = 0;
    alGetSourcef(v.src, AL_SEC_OFFSET, &sec);
    return sec;
  }
};

// ---------------------------------------------------------------- groups

void AudioGroup::SetVolume(float v) {
  // Negative values and NaN become 0; there is no upper limit, so a fader may amplify.
  volume_ = std::max(0.0f, v);
  sys_->GainsChanged();
}

void AudioGroup::SetAttenuationDb(float dB) {
  // NaN is replaced first because clamp would let it through.
  attenuationDb_ = std::clamp(std::isnan(dB) ? -80.0f : dB, -80.0f, 20.0f);
  sys_->GainsChanged();
}

// With Music at volume 0.5 and -20 dB, and Master at 0.8 and 0 dB, this gives 0.5 * 0.1 * 0.8 =
// 0.04. The recursion ends at Master, which has no parent.
float AudioGroup::EffectiveGain() const {
  float g = volume_ * DbToGain(attenuationDb_);
  return parent_ ? g * parent_->EffectiveGain() : g;
}

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(AudioOptions o) : impl_(std::make_unique<Impl>()) {
  bool tryDevice = o.mode == AudioOptions::Mode::Device;
  if (o.mode == AudioOptions::Mode::Auto) {
    // In Auto mode the dummy SDL driver means a headless run, so no device is opened.
    const char* drv = std::getenv("SDL_AUDIODRIVER");
    tryDevice = !(drv && std::strcmp(drv, "dummy") == 0);
  }
  if (tryDevice) {
    auto& im = *impl_;
    im.device = alcOpenDevice(o.deviceName.empty() ? nullptr : o.deviceName.c_str());
    if (im.device) im.context = alcCreateContext(im.device, nullptr);
    if (im.context && alcMakeContextCurrent(im.context)) {
      alDistanceModel(AL_NONE);
      im.InitReverb(o);
    } else {
      // A failure here is not fatal: the reason is stored and both pointers return to null, which
      // is what makes HasDevice false and selects the virtual clock.
      deviceError_ = "no output device (" +
                     (o.deviceName.empty() ? std::string("default") : o.deviceName) +
                     "); sound runs silent on game time";
      if (im.context) alcDestroyContext(im.context);
      if (im.device) alcCloseDevice(im.device);
      im.context = nullptr;
      im.device = nullptr;
    }
  }
  // Master comes first because AddGroup attaches the other groups to it.
  groups_.emplace(kMaster, std::unique_ptr<AudioGroup>(new AudioGroup(this, kMaster, nullptr, false)));
  AddGroup(kMusic);
  AddGroup(kEffects);
  AddGroup(kUI);
  AddGroup(kVoice);
  AddGroup(kCaveVoice, kMaster, true);
  ExposeParameter(kBgmVolume, kMusic);
}

AudioSystem::~AudioSystem() {
  // Sources can outlive the system through their owners' pointers. Detaching frees their OpenAL
  // objects now and turns their later Play calls into no-ops.
  for (auto& w : sources_)
    if (auto s = w.lock()) s->Detach();
  impl_->Close();
}

bool AudioSystem::HasDevice() const { return impl_->device != nullptr; }
bool AudioSystem::HasReverb() const { return impl_->efx; }

AudioGroup* AudioSystem::Group(std::string_view name) {
  auto it = groups_.find(name);
  return it == groups_.end() ? nullptr : it->second.get();
}

AudioGroup& AudioSystem::AddGroup(const std::string& name, const std::string& parent, bool reverb) {
  // For an existing name the parent and reverb arguments are ignored.
  if (auto* g = Group(name)) return *g;
  AudioGroup* p = Group(parent);
  // An unknown parent falls back to Master.
  if (!p) p = Group(kMaster);
  auto& slot = groups_[name];
  slot.reset(new AudioGroup(this, name, p, reverb));
  return *slot;
}

void AudioSystem::ExposeParameter(const std::string& name, const std::string& group) {
  // The group is looked up when the parameter is used, so it may be added after this call;
  // exposing a name again rebinds it.
  params_[name] = group;
}

bool AudioSystem::SetParameter(std::string_view name, float dB) {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  AudioGroup* g = Group(it->second);
  if (!g) return false;
  g->SetAttenuationDb(dB);
  return true;
}

bool AudioSystem::GetParameter(std::string_view name, float& dB) const {
  auto it = params_.find(name);
  if (it == params_.end()) return false;
  auto g = groups_.find(it->second);
  if (g == groups_.end()) return false;
  // Reads back the clamped value: after setting -100 this gives -80. On failure dB is left
  // untouched.
  dB = g->second->AttenuationDb();
  return true;
}

void AudioSystem::SetListenerVolume(float v) {
  // Setting the volume directly cancels a running fade.
  fadeLeft_ = 0;
  listener_ = std::clamp(v, 0.0f, 1.0f);
  if (HasDevice()) alListenerf(AL_GAIN, listener_);
}

void AudioSystem::FadeListenerVolume(float from, float to, float duration) {
  float start = from >= 0 ? from : listener_;
  // Applies and clamps the starting value at once. It has to come before the fade fields are set,
  // because SetListenerVolume clears fadeLeft_.
  SetListenerVolume(start);
  // A zero, negative or NaN duration jumps straight to the target, which also keeps Tick from
  // dividing by zero.
  if (!(duration > 0)) {
    SetListenerVolume(to);
    return;
  }
  fadeFrom_ = listener_;
  fadeTo_ = std::clamp(to, 0.0f, 1.0f);
  fadeDuration_ = fadeLeft_ = duration;
}

// The caller owns the source: the system keeps a weak pointer, so dropping the last shared one
// ends its sound.
std::shared_ptr<SoundSource> AudioSystem::CreateSource() {
  std::shared_ptr<SoundSource> s(new SoundSource(this));
  // Reuse a dead slot so the list does not grow with every short-lived source.
  for (auto& w : sources_)
    if (w.expired()) {
      w = s;
      return s;
    }
  sources_.push_back(s);
  return s;
}

// Runs through all sources, not just those of the changed group, since a parent's change also
// reaches its child groups.
void AudioSystem::GainsChanged() {
  for (auto& w : sources_)
    if (auto s = w.lock()) {
      if (s->main_) s->Apply(*s->main_);
      for (auto& v : s->shots_) s->Apply(*v);
    }
}

void AudioSystem::Tick(double dt) {
  if (dt < 0) dt = 0;
  if (fadeLeft_ > 0) {
    // Fading from 1 to 0 over 2 s, a first tick of 0.5 s leaves 1.5 s, so t is 0.25 and the volume
    // 0.75. Stopping at 0 makes t exactly 1 at the end, even after a long frame.
    fadeLeft_ = std::max(0.0f, fadeLeft_ - float(dt));
    float t = 1.0f - fadeLeft_ / fadeDuration_;
    listener_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
    if (HasDevice()) alListenerf(AL_GAIN, listener_);
  }
  for (auto& w : sources_)
    if (auto s = w.lock()) s->Tick(dt);
  // Purges on the first tick and then once in 120 ticks, about two seconds at 60 frames per
  // second.
  if (HasDevice() && --impl_->purgeCountdown <= 0) {
    impl_->purgeCountdown = 120;
    impl_->Purge();
  }
}

// ---------------------------------------------------------------- sources

SoundSource::SoundSource(AudioSystem* sys) : sys_(sys), main_(std::make_unique<Voice>()) {}

SoundSource::~SoundSource() { Detach(); }

// Called by both destructors, whichever runs first; the second call finds sys_ null and returns.
// sys_ is cleared last because releasing the voices needs it.
void SoundSource::Detach() {
  if (!sys_) return;
  if (sys_->HasDevice()) {
    sys_->impl().Release(*main_);
    for (auto& v : shots_) sys_->impl().Release(*v);
  }
  main_->st = Voice::St::Stopped;
  shots_.clear();
  sys_ = nullptr;
}

void SoundSource::Apply(Voice& v) {
  if (!sys_ || !v.src) return;
  alSourcef(v.src, AL_GAIN, EffectiveGain() * v.scale);
  alSourcef(v.src, AL_PITCH, pitch_);
  bool reverb = false;
  // Reverb on any group up the chain is enough.
  for (AudioGroup* g = group_; g; g = g->Parent()) reverb = reverb || g->Reverb();
  auto& im = sys_->impl();
  // The null slot is set explicitly so that a source moved out of a reverb group loses its send.
  if (im.efx)
    alSource3i(v.src, AL_AUXILIARY_SEND_FILTER, reverb ? ALint(im.reverbSlot) : AL_EFFECTSLOT_NULL,
               0, AL_FILTER_NULL);
}

float SoundSource::EffectiveGain() const {
  AudioGroup* g = group_;
  if (!g && sys_) g = sys_->Group(AudioSystem::kMaster);
  return volume_ * (g ? g->EffectiveGain() : 1.0f);
}

unsigned SoundSource::NativeSource() const { return main_->src; }

// Takes effect at the next Play; a voice already running keeps its own clip.
void SoundSource::SetClip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }

void SoundSource::SetLoop(bool loop) {
  loop_ = loop;
  // A streaming voice reads this flag when it next refills, while a decoded one needs the OpenAL
  // flag changed as well.
  main_->loop = loop;
  if (sys_ && sys_->HasDevice() && main_->src && main_->clip && !main_->clip->IsStreaming())
    alSourcei(main_->src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void SoundSource::SetVolume(float v) {
  // NaN is taken as silence here, but as normal speed in SetPitch.
  volume_ = std::max(0.0f, std::isnan(v) ? 0.0f : v);
  Apply(*main_);
  for (auto& s : shots_) Apply(*s);
}

void SoundSource::SetPitch(float p) {
  pitch_ = std::max(0.0f, std::isnan(p) ? 1.0f : p);
  Apply(*main_);
  for (auto& s : shots_) Apply(*s);
}

void SoundSource::SetGroup(AudioGroup* g) {
  group_ = g;
  Apply(*main_);
  for (auto& s : shots_) Apply(*s);
}

bool SoundSource::SetGroup(std::string_view name) {
  AudioGroup* g = sys_ ? sys_->Group(name) : nullptr;
  // An unknown name leaves the current group in place.
  if (!g) return false;
  SetGroup(g);
  return true;
}

namespace {
std::mutex g_watchMu;
AudioSystem::StartWatcher g_watcher;
}  // namespace

void AudioSystem::SetStartWatcher(StartWatcher w) {
  std::lock_guard lk(g_watchMu);
  g_watcher = std::move(w);
}

void AudioSystem::NoteStart(const AudioClip& clip) {
  std::lock_guard lk(g_watchMu);
  // The watcher runs with the lock held, so it must not start a sound or set a watcher itself: the
  // mutex is not recursive.
  if (g_watcher) g_watcher(clip.Name());
}

void SoundSource::Play() {
  if (!sys_ || !clip_) return;
  // Resuming needs the same clip. If another was set while paused, playback starts over with the
  // new one. A resume is not reported to the watcher.
  if (main_->st == Voice::St::Paused && main_->clip == clip_) {
    UnPause();
    return;
  }
  AudioSystem::NoteStart(*clip_);
  Voice& v = *main_;
  // Detaches the old clip's buffer while the voice still holds that clip.
  if (sys_->HasDevice()) sys_->impl().Stop(v);
  v.clip = clip_;
  v.loop = loop_;
  v.pos = 0;
  v.st = Voice::St::Playing;
  if (sys_->HasDevice()) {
    // The order matters: Apply skips a voice without a source, and gain and pitch must be in place
    // before Start makes the first samples audible.
    sys_->impl().EnsureSource(v);
    Apply(v);
    sys_->impl().Start(v, 0.0);
  }
}

// Pauses the main clip alone; one-shots play on.
void SoundSource::Pause() {
  if (main_->st != Voice::St::Playing) return;
  main_->st = Voice::St::Paused;
  if (sys_ && sys_->HasDevice() && main_->src) alSourcePause(main_->src);
}

void SoundSource::UnPause() {
  if (main_->st != Voice::St::Paused) return;
  main_->st = Voice::St::Playing;
  if (sys_ && sys_->HasDevice() && main_->src) alSourcePlay(main_->src);
}

void SoundSource::Stop() {
  auto stop = [this](Voice& v) {
    if (sys_ && sys_->HasDevice()) sys_->impl().Stop(v);
    v.st = Voice::St::Stopped;
    v.pos = 0;
    v.clip.reset();
  };
  stop(*main_);
  for (auto& s : shots_) stop(*s);
  // One-shot voices are about to be destroyed, so their OpenAL objects are deleted too, while the
  // main voice keeps its own for the next Play.
  if (sys_ && sys_->HasDevice())
    for (auto& s : shots_) sys_->impl().Release(*s);
  shots_.clear();
}

bool SoundSource::IsPlaying() const { return main_->st == Voice::St::Playing; }
bool SoundSource::IsPaused() const { return main_->st == Voice::St::Paused; }

double SoundSource::Time() const {
  if (sys_ && sys_->HasDevice() && main_->src) return sys_->impl().Time(*main_);
  return main_->st == Voice::St::Stopped ? 0.0 : main_->pos;
}

void SoundSource::SetTime(double seconds) {
  Voice& v = *main_;
  // Seeking has no effect on a stopped source, and the next Play begins at 0.
  if (v.st == Voice::St::Stopped || !v.clip) return;
  double len = v.clip->Length();
  seconds = std::clamp(seconds, 0.0, len);
  v.pos = seconds;
  if (sys_ && sys_->HasDevice() && v.src) {
    // Start leaves the voice playing, so a paused one is paused again at its new position.
    bool paused = v.st == Voice::St::Paused;
    sys_->impl().Start(v, seconds);
    if (paused) alSourcePause(v.src);
  }
}

// Each call gets its own voice, so shots overlap freely. They do not loop, and they follow later
// volume, pitch and group changes of this source.
void SoundSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!sys_ || !clip) return;
  AudioSystem::NoteStart(*clip);
  auto v = std::make_unique<Voice>();
  v->clip = std::move(clip);
  v->scale = std::max(0.0f, volumeScale);
  v->st = Voice::St::Playing;
  if (sys_->HasDevice()) {
    sys_->impl().EnsureSource(*v);
    Apply(*v);
    sys_->impl().Start(*v, 0.0);
  }
  shots_.push_back(std::move(v));
}

int SoundSource::OneShotsPlaying() const {
  return int(std::count_if(shots_.begin(), shots_.end(),
                           [](auto& v) { return v->st == Voice::St::Playing; }));
}

void SoundSource::Tick(double dt) {
  auto advance = [&](Voice& v) {
    if (v.st != Voice::St::Playing || !v.clip) return;
    // With a device, OpenAL decides when a clip ends and the virtual clock stays unused.
    if (sys_->HasDevice()) {
      sys_->impl().Update(v);
      return;
    }
    double len = v.clip->Length();
    // Pitch scales the clock as it would the sound: 0.5 s at pitch 2 advances 1 s, and pitch 0
    // stands still.
    v.pos += dt * pitch_;
    if (v.pos >= len) {
      // A 3 s loop at 2.8 s advanced by 0.5 s reaches 3.3 and continues at 0.3, keeping the
      // overshoot. A clip of length 0 ends even when looping, since fmod by zero gives NaN.
      if (v.loop && len > 0) {
        v.pos = std::fmod(v.pos, len);
      } else {
        v.st = Voice::St::Stopped;
        v.pos = 0;
        v.clip.reset();
      }
    }
  };
  advance(*main_);
  for (auto& s : shots_) advance(*s);
  // Finished shots are removed after all have advanced, so the list does not change while it is
  // being walked.
  for (auto it = shots_.begin(); it != shots_.end();) {
    if ((*it)->st == Voice::St::Stopped) {
      if (sys_->HasDevice()) sys_->impl().Release(**it);
      it = shots_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace yl
