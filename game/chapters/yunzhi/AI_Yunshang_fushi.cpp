/*
 * Raises and lowers a row of stones by one step per dropped glyph and stores how many rest on the
 * lowest step. Start lays out the stones with the same move that later serves the drops. Such a
 * move records its step on arrival and then updates the stored count. A stone without a recorded
 * step, or one still moving, ignores drops, so steps change one at a time.
 */
#include "game/chapters/yunzhi/AI_Yunshang_fushi.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "game/audio/AudioManager.h"
#include "game/chapters/kit/ChapterStore.h"
#include "game/fx/FloatComponents.h"
#include "game/world/Interactable_Object.h"

// An unknown layout, or a stone beyond the end of its layout, gives step 0, which leaves the stone
// at its starting height.
int AI_Yunshang_fushi::LayoutStep(int layout, size_t index) {
  if (layout < 0 || size_t(layout) >= kLayouts.size()) return 0;
  const Layout& l = kLayouts[size_t(layout)];
  return index < l.size() ? l[index] : 0;
}

// Whatever is not kRaise lowers the stone. At either end the step comes back unchanged, which
// OnDrop reads as nothing to do: lowering from 2 gives 1, lowering from 0 gives 0.
int AI_Yunshang_fushi::StepAfter(int step, const std::string& ch) {
  if (ch == kRaise) return step >= kTopStep ? step : step + 1;
  return step <= 0 ? step : step - 1;
}

// The -1 keeps a bad index or a stone that has not yet arrived apart from a real step 0.
int AI_Yunshang_fushi::StepOf(size_t index) const {
  if (index >= interDrop_fushis.size()) return -1;
  auto it = dictStone.find(interDrop_fushis[index].Get());
  return it == dictStone.end() ? -1 : it->second;
}

int AI_Yunshang_fushi::LowCount() const {
  int n = 0;
  for (auto& [stone, step] : dictStone)
    if (step == 0) ++n;
  return n;
}

bool AI_Yunshang_fushi::Moving(size_t index) const {
  if (index >= interDrop_fushis.size()) return false;
  auto it = moving_.find(interDrop_fushis[index].Get());
  return it != moving_.end() && it->second;
}

void AI_Yunshang_fushi::Start() {
  // A forceLayout of 0 or more fixes the layout; a negative one leaves it to chance.
  layout_ = forceLayout >= 0 ? forceLayout : yl::Random::Range(0, int(kLayouts.size()));
  yl::Ref<AI_Yunshang_fushi> self(this);
  for (size_t i = 0; i < interDrop_fushis.size(); ++i) {
    Interactable_DropObject* stone = interDrop_fushis[i].Get();
    if (!stone) continue;
    MoveStone(stone, LayoutStep(layout_, i), kLayoutTime, yl::Random::Range(0.09f, 0.12f), false);
    subs_.push_back(stone->OnSuccessDropEvent.Listen([self](Interactable_DropObject* s, const std::string& ch) {
      if (self) self->OnDrop(s, ch);
    }));
  }
}

void AI_Yunshang_fushi::OnDrop(Interactable_DropObject* stone, const std::string& ch) {
  auto it = dictStone.find(stone);
  if (it == dictStone.end() || moving_[stone]) return;
  int to = StepAfter(it->second, ch);
  if (to == it->second) return;
  MoveStone(stone, to, kStepTime, to > it->second ? kStepBob : -kStepBob, true);
}

// Moves a stone from the step it is recorded at (0 before the layout is laid) to `to`; the step is
// recorded when it arrives, and it bobs from there. The stone takes no drops while it moves.
void AI_Yunshang_fushi::MoveStone(Interactable_DropObject* stone, int to, float duration, float bob, bool sound) {
  auto it = dictStone.find(stone);
  int from = it == dictStone.end() ? 0 : it->second;
  auto* fl = stone->GetComponent<TransformFloat>();
  // Floating and any earlier tween are stopped before the position is read, or they would work
  // against the new move.
  if (fl) fl->KillFloat();
  yl::Transform* t = stone->transform();
  yl::Tweens::Kill(t);
  if (sound) ++sounds_;
  if (sound)
    if (auto* am = AudioManager::Ins()) am->Play2DAudio(audioFushi, {}, false, yl::Vec2{0.95f, 1.05f});
  moving_[stone] = true;
  stone->SetCanDrop(false);
  yl::Ref<AI_Yunshang_fushi> self(this);
  yl::Ref<Interactable_DropObject> ref(stone);
  auto arrive = [self, ref, to, bob, duration] {
    if (!self || !ref) return;
    Interactable_DropObject* s = ref.Get();
    // The step must be recorded before Count runs below, because LowCount reads it from dictStone.
    self->dictStone[s] = to;
    self->moving_[s] = false;
    s->SetCanDrop(true);
    if (auto* f = s->GetComponent<TransformFloat>()) {
      // The duration tells the opening layout from a step move, so kStepTime and kLayoutTime have
      // to differ. Stones draw their own bobbing time once and keep it through later steps.
      if (duration == kLayoutTime) f->duration = yl::Random::Range(3.0f, 4.0f);
      f->StartFloatBlend({0, bob, 0});
    }
    ++self->moves_;
    self->Count();
  };
  // The shift is relative: going from 0 to 2 moves by twice offsetY, from 2 to 1 by minus offsetY.
  float dy = offsetY * float(to - from);
  yl::Vec3 end = t->position() + yl::Vec3{0, dy, 0};
  auto tw = yl::Tweens::Move(t, end, duration);
  if (sound) tw->SetEase(yl::Ease::OutSine);
  tw->SetTarget(t)->OnComplete(arrive);
}

void AI_Yunshang_fushi::Count() {
  // An empty storeKey means that this group reports to nobody.
  if (storeKey.empty()) return;
  if (auto* st = ChapterStore::Ins()) st->Set(storeKey, LowCount());
}

void AI_Yunshang_fushi::OnDestroy() { subs_.clear(); }

void AI_Yunshang_fushi::DeclareFields(yl::Fields& f) {
  auto clip = yl::Audio::Clip;
  f.Asset("audioFushi", audioFushi, clip)
      .Refs("interDrop_fushis", interDrop_fushis)
      .Value("offsetY", offsetY)
      .Value("storeKey", storeKey)
      .Value("forceLayout", forceLayout)
      .State("layout", layout_)
      .State("moves", moves_)
      .State("sounds", sounds_)
      .State("lowCount", [this] { return LowCount(); })
      .State("steps", [this] {
        // The steps are joined without separators, so stones at 2 and 0 and one not yet recorded
        // read "20-1".
        std::string s;
        for (size_t i = 0; i < interDrop_fushis.size(); ++i) s += std::to_string(StepOf(i));
        return s;
      });
}

YL_REGISTER_COMPONENT(AI_Yunshang_fushi);
