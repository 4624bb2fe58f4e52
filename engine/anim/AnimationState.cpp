/*
 * Plays animations on numbered tracks and blends them into one skeleton pose. Each track holds its
 * current entry, which links forward to queued entries and back to the entry it is fading from.
 * Update moves time on, ends finished fades and brings in queued entries; Apply then turns the
 * stored times into a pose without changing them. Listener calls are collected in pending_ and
 * delivered by Drain after the tracks have been changed, so a listener can start or queue
 * animations itself.
 */
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace yl {

namespace {

// Needs keys sorted by time. With keys at 0, 1 and 2 and t = 1.5, the search stops at index 2 and
// the result is 1.
template <class K>
size_t Segment(const std::vector<K>& keys, float t) {
  // Index of the last key at or before t (0 when t is before the first).
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; });
  return it == keys.begin() ? 0 : size_t(it - keys.begin()) - 1;
}

// How far t lies between key i and the next one, shaped by key i's curve. It is 0 at or before key
// i and past the last key; a span without length gives 1 and so avoids dividing by zero.
template <class K>
float Fraction(const std::vector<K>& keys, size_t i, float t) {
  if (i + 1 >= keys.size() || t <= keys[i].time) return 0;
  float span = keys[i + 1].time - keys[i].time;
  if (span <= 0) return 1;
  return keys[i].curve.Apply((t - keys[i].time) / span);
}

// Holds the first value before the first key and the last value after the last. The list must not
// be empty, which ApplyAnimation checks before each call; the same goes for the other two
// versions.
float Sample(const std::vector<Key1>& k, float t) {
  size_t i = Segment(k, t);
  if (i + 1 >= k.size() || t <= k[i].time) return k[i].v;
  return Lerp(k[i].v, k[i + 1].v, Fraction(k, i, t));
}

Vec2 Sample(const std::vector<Key2>& k, float t) {
  size_t i = Segment(k, t);
  if (i + 1 >= k.size() || t <= k[i].time) return {k[i].x, k[i].y};
  float f = Fraction(k, i, t);
  return {Lerp(k[i].x, k[i + 1].x, f), Lerp(k[i].y, k[i + 1].y, f)};
}

Color Sample(const std::vector<ColorKey>& k, float t) {
  size_t i = Segment(k, t);
  if (i + 1 >= k.size() || t <= k[i].time) return k[i].color;
  return Color::Lerp(k[i].color, k[i + 1].color, Fraction(k, i, t));
}

// Brings an angle into -180 up to but not including 180: 350 becomes -10. fmod keeps the sign of
// its input, hence the correction for negative results.
float WrapDegrees(float d) {
  d = std::fmod(d + 180.f, 360.f);
  if (d < 0) d += 360.f;
  return d - 180.f;
}

// b = a + (b - a) * t, rotations the short way round; attachments switch halfway.
void LerpPose(const Pose& a, Pose& b, float t) {
  // b already holds the full result. Otherwise both poses must have the same number of bones and
  // slots, as they are read by the same index.
  if (t >= 1) return;
  for (size_t i = 0; i < b.bones.size(); ++i) {
    const auto& p = a.bones[i];
    auto& q = b.bones[i];
    q.x = Lerp(p.x, q.x, t);
    q.y = Lerp(p.y, q.y, t);
    // From 170 to -170 the difference of -340 wraps to 20, so halfway is 180 and the bone does not
    // swing back through 0.
    q.rotation = p.rotation + WrapDegrees(q.rotation - p.rotation) * t;
    q.scaleX = Lerp(p.scaleX, q.scaleX, t);
    q.scaleY = Lerp(p.scaleY, q.scaleY, t);
  }
  for (size_t i = 0; i < b.slots.size(); ++i) {
    b.slots[i].color = Color::Lerp(a.slots[i].color, b.slots[i].color, t);
    if (t < 0.5f) b.slots[i].attachment = a.slots[i].attachment;
  }
}

}  // namespace

// It has no timelines, so applying it leaves the pose below as it was. Fading to it therefore
// fades a track out.
const Animation& EmptyAnimation() {
  static const Animation empty{"<empty>", 0, {}, {}, {}};
  return empty;
}

// Rotation and translation are added to the setup pose and scale multiplies it: setup scale 2 with
// key 1.5 gives 3. Slot colours replace what was there. Whatever has no timeline keeps the value
// already in pose, which lets lower tracks show through.
void ApplyAnimation(const Animation& a, const Skeleton& sk, const Pose& setup, float t, Pose& pose) {
  for (const auto& tl : a.bones) {
    auto& b = pose.bones[size_t(tl.bone)];
    const auto& s = setup.bones[size_t(tl.bone)];
    if (!tl.rotate.empty()) b.rotation = s.rotation + Sample(tl.rotate, t);
    if (!tl.translate.empty()) {
      Vec2 v = Sample(tl.translate, t);
      b.x = s.x + v.x;
      b.y = s.y + v.y;
    }
    if (!tl.scale.empty()) {
      Vec2 v = Sample(tl.scale, t);
      b.scaleX = s.scaleX * v.x;
      b.scaleY = s.scaleY * v.y;
    }
  }
  for (const auto& tl : a.slots) {
    auto& sp = pose.slots[size_t(tl.slot)];
    if (!tl.color.empty()) sp.color = Sample(tl.color, t);
    if (!tl.attachment.empty() && t >= tl.attachment.front().time) {
      const auto& k = tl.attachment[Segment(tl.attachment, t)];
      // A key with an empty name takes the attachment off the slot. Before the first key the slot
      // keeps what it had.
      sp.attachment = k.name.empty() ? nullptr : sk.GetAttachment(tl.slot, k.name);
    }
  }
}

// With a duration of 2 and a track time of 5, a looping entry is at 1 and any other holds at 2.
// Negative track time, used for delays, counts as 0.
float TrackEntry::AnimationTime() const {
  float d = animation_->duration;
  float t = std::max(trackTime_, 0.f);
  if (d <= 0) return 0;
  if (loop) return std::fmod(t, d);
  return std::min(t, d);
}

AnimationState::AnimationState(SkeletonDataPtr data) : data_(std::move(data)) {}

AnimationState::~AnimationState() {
  // Break the links between entries so callers holding one do not keep a whole chain alive.
  for (auto& t : tracks_)
    for (TrackEntryPtr e = t; e;) {
      // Taken before the links are cleared, since those links may be all that keeps the next entry
      // alive.
      TrackEntryPtr n = e->next_ ? e->next_ : e->mixingFrom_;
      e->next_.reset();
      e->mixingFrom_.reset();
      e->active_ = false;
      e->ended_ = true;
      e = n;
    }
}

const Animation* AnimationState::Find(const std::string& name) const {
  const Animation* a = data_->FindAnimation(name);
  if (!a) LogError("puppet \"{}\" has no animation \"{}\"", data_->name, name);
  return a;
}

// Pairs are matched by name and have a direction: a time set from a to b does not apply from b to
// a. Setting a pair again replaces its time.
void AnimationState::SetMix(const std::string& from, const std::string& to, float d) {
  for (auto& m : mixes_)
    if (m.from == from && m.to == to) {
      m.d = d;
      return;
    }
  mixes_.push_back({from, to, d});
}

float AnimationState::GetMix(const Animation* from, const Animation* to) const {
  if (!from || !to) return 0;
  for (auto& m : mixes_)
    if (m.from == from->name && m.to == to->name) return m.d;
  return defaultMix;
}

// The entry keeps only a pointer to the animation, so the animation must outlive it. With no entry
// before it there is nothing to fade from and the mix is 0.
TrackEntryPtr AnimationState::NewEntry(int track, const Animation& a, bool loop, const TrackEntry* last) {
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = &a;
  e->track_ = track;
  e->loop = loop;
  e->mixDuration = last ? GetMix(last->animation_, &a) : 0;
  return e;
}

TrackEntryPtr AnimationState::GetCurrent(int track) const {
  if (track < 0 || size_t(track) >= tracks_.size()) return nullptr;
  return tracks_[size_t(track)];
}

void AnimationState::Push(Kind k, const TrackEntryPtr& e, const EventData* ev) { pending_.push_back({k, e, ev}); }

void AnimationState::Drain() {
  // A listener that changes a track ends up here again. The nested call returns at once and the
  // outer loop delivers what was added, which keeps the order.
  if (draining_) return;
  draining_ = true;
  // Listeners may start or queue animations; what they cause is delivered in the same pass.
  for (size_t i = 0; i < pending_.size(); ++i) {
    // Copied, because a listener can add to pending_ and move its storage while this item is still
    // in use.
    Pending p = pending_[i];
    TrackEntry& e = *p.entry;
    switch (p.kind) {
      // The entry's own listeners hear of it before those of the whole state, here and in the
      // cases below.
      case Kind::Start: e.onStart(e); start(e); break;
      case Kind::Interrupt: e.onInterrupt(e); interrupt(e); break;
      case Kind::End: e.onEnd(e); end(e); break;
      case Kind::Complete: e.onComplete(e); complete(e); break;
      case Kind::Event: e.onEvent(e, *p.ev); event(e, *p.ev); break;
    }
  }
  pending_.clear();
  draining_ = false;
}

// Ends an entry and everything it was fading from. The ended_ flag makes sure End is reported once
// for each entry, even if it is reached twice.
void AnimationState::EndChain(TrackEntryPtr e) {
  while (e) {
    e->active_ = false;
    if (!e->ended_) {
      e->ended_ = true;
      Push(Kind::End, e);
    }
    TrackEntryPtr from = std::move(e->mixingFrom_);
    e = std::move(from);
  }
}

// Queued entries that never played still report End, though they never reported Start. The caller
// must call Drain afterwards.
void AnimationState::DropQueued(TrackEntry& e) {
  TrackEntryPtr n = std::move(e.next_);
  while (n) {
    n->ended_ = true;
    Push(Kind::End, n);
    TrackEntryPtr nn = std::move(n->next_);
    n = std::move(nn);
  }
}

void AnimationState::SetCurrent(int track, TrackEntryPtr n, bool interrupt) {
  if (size_t(track) >= tracks_.size()) tracks_.resize(size_t(track) + 1);
  TrackEntryPtr old = tracks_[size_t(track)];
  tracks_[size_t(track)] = n;
  n->active_ = true;
  if (old) {
    if (old->fresh_ && old->trackTime_ <= 0) {
      // Replaced before it was ever shown: the new entry takes over what it was mixing from.
      n->mixingFrom_ = std::move(old->mixingFrom_);
      n->mixTime_ = old->mixTime_;
      if (n->mixingFrom_) n->mixDuration = std::max(n->mixDuration, old->mixDuration);
      // Its fade source has been moved to the new entry, so only the replaced entry ends. If walk
      // replaces idle over 0.2 and run replaces walk before an update with 0.1, run fades from
      // idle over 0.2.
      EndChain(old);
    } else {
      if (interrupt) Push(Kind::Interrupt, old);
      if (n->mixDuration > 0) {
        // The old entry stays alive behind the new one, and its End waits until Update sees the
        // fade finish.
        n->mixingFrom_ = old;
        n->mixTime_ = 0;
      } else {
        EndChain(old);
      }
    }
  }
  Push(Kind::Start, n);
}

TrackEntryPtr AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  return SetAnimation(track, name, loop, -1);
}

// A negative mix means the time from the mix table; zero or more overrides it. Entries queued on
// the track are dropped, and an unknown name returns null before anything is changed.
TrackEntryPtr AnimationState::SetAnimation(int track, const std::string& name, bool loop, float mix) {
  if (track < 0) {
    LogError("animation track {} is negative", track);
    return nullptr;
  }
  const Animation* a = Find(name);
  if (!a) return nullptr;
  TrackEntryPtr cur = GetCurrent(track);
  if (cur) DropQueued(*cur);
  auto n = NewEntry(track, *a, loop, cur.get());
  if (mix >= 0) n->mixDuration = mix;
  SetCurrent(track, n, true);
  Drain();
  return n;
}

TrackEntryPtr AnimationState::SetEmptyAnimation(int track, float mix) {
  if (track < 0) return nullptr;
  TrackEntryPtr cur = GetCurrent(track);
  if (cur) DropQueued(*cur);
  auto n = NewEntry(track, EmptyAnimation(), false, nullptr);
  n->mixDuration = std::max(mix, 0.f);
  SetCurrent(track, n, true);
  Drain();
  return n;
}

// Adds an entry behind the last one queued. A positive delay is counted on the previous entry's
// track time; zero or less is counted back from the end of its animation, less the mix time, so
// the fade is over as the animation ends.
TrackEntryPtr AnimationState::Queue(int track, const Animation& a, bool loop, float delay, float mix, bool setMix) {
  if (track < 0) return nullptr;
  TrackEntryPtr last = GetCurrent(track);
  while (last && last->next_) last = last->next_;
  auto n = NewEntry(track, a, loop, last.get());
  if (setMix) n->mixDuration = std::max(mix, 0.f);
  n->delay_ = delay;
  if (!last) {
    // With nothing to wait for, the entry becomes current at once and its time climbs from below
    // zero until the delay has passed.
    n->trackTime_ = -std::max(delay, 0.f);
    SetCurrent(track, n, false);
  } else {
    float after = delay;
    if (delay <= 0) {
      float d = last->animation_->duration;
      // Waits for the end of the loop now playing. With a duration of 2 and a track time of 5 that
      // is 6; a delay of 0 and a mix of 0.5 then start the new entry at 5.5.
      if (last->loop && d > 0) d *= std::floor(std::max(last->trackTime_, 0.f) / d) + 1;
      after = std::max(0.f, d + delay - n->mixDuration);
    }
    n->startAfter_ = after;
    last->next_ = n;
  }
  Drain();
  return n;
}

TrackEntryPtr AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
  const Animation* a = Find(name);
  if (!a) return nullptr;
  return Queue(track, *a, loop, delay, 0, false);
}

TrackEntryPtr AnimationState::AddEmptyAnimation(int track, float mix, float delay) {
  return Queue(track, EmptyAnimation(), false, delay, mix, true);
}

void AnimationState::SetEmptyAnimations(float mix) {
  for (size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i]) SetEmptyAnimation(int(i), mix);
}

// Cuts the track without a fade. Apply starts from the setup pose, so the track's effect is gone
// at the next Apply.
void AnimationState::ClearTrack(int track) {
  TrackEntryPtr cur = GetCurrent(track);
  if (!cur) return;
  DropQueued(*cur);
  EndChain(cur);
  tracks_[size_t(track)].reset();
  Drain();
}

void AnimationState::ClearTracks() {
  for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(int(i));
}

// Moves one entry on and reports the events and loop ends it passed. With fire false only the time
// moves.
void AnimationState::AdvanceEntry(TrackEntry& e, float dt, bool fire) {
  float prev = e.trackTime_;
  e.trackTime_ += dt * e.timeScale;
  float hi = e.trackTime_;
  if (hi < 0) return;  // still waiting out its delay
  // Steps normally leave out their start, so an event on the border is not reported twice. The
  // first step includes it, or an event at time 0 would be lost.
  bool inclusive = e.fresh_ || prev < 0;
  float lo = std::max(prev, 0.f);
  e.fresh_ = false;
  if (!fire) return;
  auto due = [&](float t) { return (t > lo || (inclusive && t >= lo)) && t <= hi; };
  const Animation& a = *e.animation_;
  float d = a.duration;
  auto self = tracks_[size_t(e.track_)];  // the entry is current on its track
  if (e.loop && d > 0) {
    // Visits each loop the step touches. With d = 1, a step from 0.9 to 2.1 covers loops 0 to 2
    // and reports Complete at 1 and at 2.
    long k0 = long(std::floor(lo / d)), k1 = long(std::floor(hi / d));
    if (k1 - k0 > 64) k0 = k1 - 64;  // a huge step: only the recent loops matter
    for (long k = k0; k <= k1; ++k) {
      float base = float(k) * d;
      for (auto& ev : a.events)
        if (due(base + ev.time)) Push(Kind::Event, self, &ev.data);
      float end = base + d;
      if (end > lo && end <= hi) Push(Kind::Complete, self);
    }
  } else {
    for (auto& ev : a.events)
      if (due(ev.time)) Push(Kind::Event, self, &ev.data);
    // Track time keeps growing after the end, so without the flag Complete would be reported on
    // each later update.
    if (!e.completedOnce_ && hi >= d) {
      e.completedOnce_ = true;
      Push(Kind::Complete, self);
    }
  }
}

void AnimationState::Update(float dt) {
  float sdt = dt * timeScale;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    TrackEntryPtr e = tracks_[i];
    if (!e) continue;
    AdvanceEntry(*e, sdt, true);

    // Entries being mixed out keep moving but say nothing more.
    for (TrackEntry* to = e.get(); to && to->mixingFrom_;) {
      TrackEntry* from = to->mixingFrom_.get();
      AdvanceEntry(*from, sdt, false);
      // Fades run on the state's time; the entries' own timeScale does not speed them up or slow
      // them down.
      to->mixTime_ += sdt;
      if (to->mixTime_ >= to->mixDuration) {
        // Everything further down the chain ends too, as the finished fade now hides it, so there
        // is nothing left to walk.
        EndChain(to->mixingFrom_);
        to->mixingFrom_.reset();
        break;
      }
      to = from;
    }

    // Queued entries take over once their start time is reached.
    while (e->next_ && e->trackTime_ >= e->next_->startAfter_) {
      TrackEntryPtr n = e->next_;
      e->next_.reset();
      // The time past the start point is handed on so that no time is lost. It is divided by the
      // old entry's speed, as AdvanceEntry applies the new one's: 0.05 over at speed 2 is 0.025.
      float over = e->trackTime_ - n->startAfter_;
      if (e->timeScale != 0) over /= e->timeScale;
      n->trackTime_ = 0;
      // Must come before AdvanceEntry, which reports events for whichever entry is current on the
      // track.
      SetCurrent(int(i), n, true);
      AdvanceEntry(*n, over, true);
      // Goes on with the new entry, so a long step can pass through several short queued ones.
      e = n;
    }
  }
  Drain();
}

// Each pose is allocated separately, so references held by outer levels of Evaluate stay valid
// when a deeper level makes the list grow.
Pose& AnimationState::Scratch(size_t i) {
  while (scratch_.size() <= i) scratch_.push_back(std::make_unique<Pose>());
  return *scratch_[i];
}

// Works out the entry's own pose over the tracks below, then does the same for the entry it fades
// from and blends the two. Each level of the chain uses its own scratch pose, as the outer ones
// are still needed.
void AnimationState::Evaluate(const TrackEntry& e, const Pose& below, Pose& out, size_t depth) {
  out = below;
  if (e.trackTime_ >= 0) ApplyAnimation(*e.animation_, *sk_, setup_, e.AnimationTime(), out);
  if (e.mixingFrom_) {
    Pose& from = Scratch(depth);
    Evaluate(*e.mixingFrom_, below, from, depth + 1);
    float mix = e.mixDuration > 0 ? Clamp01(e.mixTime_ / e.mixDuration) : 1.f;
    LerpPose(from, out, mix);
  }
}

// Starts from the setup pose and lays the tracks over it from the lowest number up, so a higher
// track wins where both set the same value.
void AnimationState::Apply(Skeleton& sk) {
  sk_ = &sk;
  sk.SetupPose(setup_);
  base_ = setup_;
  for (auto& e : tracks_) {
    if (!e || (e->trackTime_ < 0 && !e->mixingFrom_)) continue;
    Evaluate(*e, base_, trackOut_, 0);
    if (e->alpha >= 1) {
      // Swapping avoids copying a pose; the old one left in trackOut_ is overwritten by the next
      // Evaluate.
      std::swap(base_, trackOut_);
    } else {
      LerpPose(base_, trackOut_, Clamp01(e->alpha));
      std::swap(base_, trackOut_);
    }
  }
  sk.ApplyPose(base_);
  // Evaluate reads this pointer, so it is set only for the length of this call.
  sk_ = nullptr;
}

}  // namespace yl
