#pragma once
// Tracks of animations over one skeleton. Each track plays one entry at a time, may queue more
// behind it, and crossfades from the entry it replaced over the new entry's mix duration. Higher
// tracks are laid over lower ones (only what their animations key). Listeners hear Start when an
// entry begins, Interrupt when another replaces it, Complete at the end of each loop (once for a
// one-shot), End when it will never be applied again, and the animations' own events.
//
//   auto e = state.SetAnimation(0, "run", true);   // null (and a log line) for an unknown name
//   state.AddAnimation(0, "idle", true, 0);         // after run's current loop
//   state.SetEmptyAnimation(1, 0.3f);               // fade track 1 out over 0.3 s
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace yl {

class AnimationState;

// Poses an animation at `time` over `pose`: keyed values replace the pose's. Bone keys count from
// the setup pose; attachment names are looked up in the skeleton's skins.
void ApplyAnimation(const Animation& a, const Skeleton& sk, const Pose& setup, float time, Pose& pose);
// The animation with no timelines and no length; mixing to it returns to what lies below.
const Animation& EmptyAnimation();

class TrackEntry {
 public:
  const Animation& GetAnimation() const { return *animation_; }
  const std::string& Name() const { return animation_->name; }
  bool IsEmptyAnimation() const { return animation_ == &EmptyAnimation(); }
  int TrackIndex() const { return track_; }

  bool loop = false;
  float timeScale = 1;  // on top of the state's time scale
  float alpha = 1;      // how strongly this track lies over the ones below
  float mixDuration = 0;

  float TrackTime() const { return trackTime_; }
  void SetTrackTime(float t) { trackTime_ = t; }
  float MixTime() const { return mixTime_; }
  float Delay() const { return delay_; }
  // Time within the animation: wraps for loops, holds the last frame for one-shots.
  float AnimationTime() const;
  float Duration() const { return animation_->duration; }
  // A one-shot that reached its end (it keeps showing its last frame until replaced).
  bool IsComplete() const { return !loop && trackTime_ >= animation_->duration; }
  // Still current or mixing on its track.
  bool IsActive() const { return active_; }
  // Will never be applied again (replaced and mixed out, cleared, its state gone).
  bool IsEnded() const { return ended_; }
  const std::shared_ptr<TrackEntry>& MixingFrom() const { return mixingFrom_; }
  const std::shared_ptr<TrackEntry>& Next() const { return next_; }

  Event<TrackEntry&> onStart, onInterrupt, onEnd, onComplete;
  Event<TrackEntry&, const EventData&> onEvent;

 private:
  friend class AnimationState;
  const Animation* animation_ = nullptr;
  int track_ = 0;
  float trackTime_ = 0, mixTime_ = 0, delay_ = 0;
  float startAfter_ = 0;  // queued: starts once the previous entry's track time reaches this
  bool fresh_ = true;     // no update yet: events at time 0 still due
  bool completedOnce_ = false;
  bool active_ = false, ended_ = false;
  std::shared_ptr<TrackEntry> mixingFrom_, next_;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
 public:
  explicit AnimationState(SkeletonDataPtr data);
  ~AnimationState();

  const SkeletonData& Data() const { return *data_; }

  // Replaces what plays on the track (the old entry mixes out over the new one's mix duration).
  TrackEntryPtr SetAnimation(int track, const std::string& name, bool loop);
  // The same with a mix duration of its own instead of the configured one.
  TrackEntryPtr SetAnimation(int track, const std::string& name, bool loop, float mixDuration);
  // Queues after the last entry of the track. delay > 0: seconds after that entry starts;
  // delay <= 0: when it ends (its current loop for a looping one), minus the mix, plus delay.
  TrackEntryPtr AddAnimation(int track, const std::string& name, bool loop, float delay);
  TrackEntryPtr SetEmptyAnimation(int track, float mixDuration);
  TrackEntryPtr AddEmptyAnimation(int track, float mixDuration, float delay);
  void SetEmptyAnimations(float mixDuration);
  void ClearTrack(int track);
  void ClearTracks();
  TrackEntryPtr GetCurrent(int track) const;
  int TrackCount() const { return int(tracks_.size()); }

  // Mix durations: per pair of animations, else the default.
  float defaultMix = 0;
  void SetMix(const std::string& from, const std::string& to, float duration);
  float GetMix(const Animation* from, const Animation* to) const;

  float timeScale = 1;

  void Update(float dt);
  // Evaluates every track over the setup pose and writes the result into the skeleton's local
  // pose (call UpdateWorldTransform afterwards).
  void Apply(Skeleton& skeleton);

  Event<TrackEntry&> start, interrupt, end, complete;
  Event<TrackEntry&, const EventData&> event;

 private:
  enum class Kind { Start, Interrupt, End, Complete, Event };
  struct Pending {
    Kind kind;
    TrackEntryPtr entry;
    const EventData* ev;
  };
  TrackEntryPtr NewEntry(int track, const Animation& a, bool loop, const TrackEntry* last);
  TrackEntryPtr Queue(int track, const Animation& a, bool loop, float delay, float mix, bool setMix);
  void SetCurrent(int track, TrackEntryPtr e, bool interrupt);
  void EndChain(TrackEntryPtr e);     // e and every entry it mixes from
  void DropQueued(TrackEntry& e);     // entries waiting behind e
  void AdvanceEntry(TrackEntry& e, float dt, bool fire);
  void Evaluate(const TrackEntry& e, const Pose& below, Pose& out, size_t depth);
  void Push(Kind k, const TrackEntryPtr& e, const EventData* ev = nullptr);
  void Drain();
  const Animation* Find(const std::string& name) const;
  Pose& Scratch(size_t i);

  SkeletonDataPtr data_;
  std::vector<TrackEntryPtr> tracks_;
  struct MixPair {
    std::string from, to;
    float d;
  };
  std::vector<MixPair> mixes_;
  std::vector<Pending> pending_;
  bool draining_ = false;
  std::vector<std::unique_ptr<Pose>> scratch_;
  Pose setup_, base_, trackOut_;
  const Skeleton* sk_ = nullptr;
};

// co_await yl::Done(entry): until the entry completes (a one-shot reaches its end, a loop ends
// its current round) or ends without completing (replaced, cleared, the puppet gone); gives true
// when it completed. A null entry (unknown animation) is done at once.
class TrackDone : public SignalAwait<TrackDone> {
 public:
  explicit TrackDone(TrackEntryPtr e) : e_(std::move(e)) {}
  void Arm(Waker wake) {
    if (!e_) return;
    complete_ = e_->onComplete.Listen([this, wake](TrackEntry&) { Fire(true, wake); });
    end_ = e_->onEnd.Listen([this, wake](TrackEntry&) { Fire(false, wake); });
  }
  bool Poll(WaitPhase) const { return fired_ || !e_ || e_->IsEnded() || (!e_->loop && e_->IsComplete()); }
  void Disarm() {
    complete_.Reset();
    end_.Reset();
  }
  bool Take() const { return completed_ || (e_ && !e_->loop && e_->IsComplete()); }

 private:
  void Fire(bool completed, const Waker& wake) {
    if (fired_) return;
    fired_ = true;
    completed_ = completed;
    wake();
  }
  TrackEntryPtr e_;
  bool fired_ = false, completed_ = false;
  Subscription complete_, end_;
};
inline TrackDone Done(TrackEntryPtr e) { return TrackDone(std::move(e)); }

}  // namespace yl
