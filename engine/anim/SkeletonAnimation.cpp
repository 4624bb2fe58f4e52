/*
 * Plays a puppet's animations on an object and draws the result. Initialize builds a Skeleton and
 * an AnimationState over the same data; Update advances the state and Pose carries it into world
 * transforms, which Draw and WorldBounds read. Skin, colour, flip and time scale are also kept in
 * the component, so they can be set before a puppet exists and are handed over by Initialize.
 * Textures are cached by attachment address, for the current data only.
 */
#include "engine/anim/SkeletonAnimation.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

namespace yl {

YL_REGISTER_COMPONENT(SkeletonAnimation);

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

bool SkeletonAnimation::Initialize(const std::string& puppet) {
  // Stored before loading, so the name is kept even when the load fails.
  puppet_ = puppet;
  auto data = SkeletonData::Load(puppet);
  if (!data) return false;
  return Initialize(SkeletonDataPtr(data));
}

bool SkeletonAnimation::Initialize(SkeletonDataPtr data) {
  if (!data) return false;
  if (puppet_.empty()) puppet_ = data->name;
  // The keys are addresses inside the old data; once that is released, new attachments could get
  // the same addresses and find the wrong pictures.
  textures_.clear();
  HoldPictures(*data);
  skeleton_ = std::make_unique<Skeleton>(data);
  state_ = std::make_unique<AnimationState>(data);
  // An unknown skin is only logged; the puppet carries on with the first skin, chosen by the
  // Skeleton constructor.
  if (!skin_.empty() && !skeleton_->SetSkin(skin_))
    LogError("puppet \"{}\" has no skin \"{}\"", puppet_, skin_);
  state_->defaultMix = defaultMix_;
  state_->timeScale = timeScale_;
  skeleton_->scaleX = flip_ ? -1.f : 1.f;
  skeleton_->color = color_;
  if (!initial_.empty()) state_->SetAnimation(0, initial_, loop_);
  // Poses at once so that drawing or measuring before the first Update finds valid transforms. It
  // comes last, to include the flip and the starting animation.
  if (gameObject()) Pose();
  return true;
}

void SkeletonAnimation::ReadSettings(SettingsReader& r) {
  Renderer::ReadSettings(r);
  r.Read("puppet", puppet_);
  r.Read("skeletonData", puppet_);
  r.Read("skin", skin_);
  r.Read("animation", initial_);
  r.Read("animationName", initial_);
  r.Read("loop", loop_);
  r.Read("timeScale", timeScale_);
  r.Read("defaultMix", defaultMix_);
  r.Read("color", color_);
  r.Read("flipX", flip_);
  r.Read("unscaledTime", unscaledTime);
}

void SkeletonAnimation::Awake() {
  // Skipped when code has already initialised the component, as a second run would replace the
  // state and lose the animations set on it.
  if (!skeleton_ && !puppet_.empty()) Initialize(puppet_);
}

TrackEntryPtr SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
  // Without a puppet there is no entry to return, so callers must expect null here and from the
  // two methods below.
  return state_ ? state_->SetAnimation(track, name, loop) : nullptr;
}
TrackEntryPtr SkeletonAnimation::AddAnimation(int track, const std::string& name, bool loop, float delay) {
  return state_ ? state_->AddAnimation(track, name, loop, delay) : nullptr;
}
TrackEntryPtr SkeletonAnimation::SetEmptyAnimation(int track, float mix) {
  return state_ ? state_->SetEmptyAnimation(track, mix) : nullptr;
}

std::string SkeletonAnimation::AnimationName() const {
  auto e = state_ ? state_->GetCurrent(0) : nullptr;
  return e && !e->IsEmptyAnimation() ? e->Name() : std::string();
}

bool SkeletonAnimation::HasAnimation(const std::string& name) const {
  return skeleton_ && skeleton_->Data().FindAnimation(name);
}

// The state's value comes first because code may have changed it there directly; the field only
// serves until a state exists.
float SkeletonAnimation::timeScale() const { return state_ ? state_->timeScale : timeScale_; }
void SkeletonAnimation::SetTimeScale(float s) {
  timeScale_ = s;
  if (state_) state_->timeScale = s;
}

void SkeletonAnimation::SetFlipX(bool flipped) {
  flip_ = flipped;
  // Only the sign changes: a scale of 2 becomes -2, and flipping to the same side twice has no
  // further effect.
  if (skeleton_) skeleton_->scaleX = flipped ? -std::fabs(skeleton_->scaleX) : std::fabs(skeleton_->scaleX);
}
bool SkeletonAnimation::FlipX() const { return skeleton_ ? skeleton_->scaleX < 0 : flip_; }

Color SkeletonAnimation::color() const { return skeleton_ ? skeleton_->color : color_; }
void SkeletonAnimation::SetColor(Color c) {
  color_ = c;
  if (skeleton_) skeleton_->color = c;
}

void SkeletonAnimation::Update() {
  if (!skeleton_) return;
  Advance(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void SkeletonAnimation::Advance(float dt) {
  if (!skeleton_) return;
  state_->Update(dt);
  Pose();
}

void SkeletonAnimation::Pose() {
  if (!skeleton_) return;
  state_->Apply(*skeleton_);
  // The hook runs after Apply, which writes the animated pose over the local values, and before
  // the world pass, so its bone changes reach the bones' children in the same frame.
  if (onUpdateLocal) onUpdateLocal(*this);
  // The object's matrix is taken at this moment, so moving the object later shows on the puppet
  // only after the next Pose.
  skeleton_->SetRootMatrix(transform() ? transform()->WorldMatrix() : Affine{});
  skeleton_->UpdateWorldTransform();
}

void SkeletonAnimation::HoldPictures(const SkeletonData& d) {
  // The puppet's pictures decode side by side here rather than one by one when first drawn, and are
  // held from now on so the scene change's clean-up does not drop them before that. Missing ones
  // are left for TextureFor, which reports them when they are shown, as before.
  std::vector<std::string> images;
  for (const Skin& skin : d.skins)
    for (const auto& slot : skin.attachments)
      for (const auto& [name, a] : slot)
        if (!a.image.empty()) images.push_back(a.image);
  Textures::Prefetch(images);
  for (const Skin& skin : d.skins)
    for (const auto& slot : skin.attachments)
      for (const auto& [name, a] : slot)
        if (TexturePtr t = a.image.empty() ? nullptr : Textures::Find(a.image)) textures_[&a] = std::move(t);
}

// Adds to the cache on a miss although it is const, so drawing and measuring can both load a
// picture. The returned reference points into the cache, which Initialize empties.
const TexturePtr& SkeletonAnimation::TextureFor(const Attachment* a) const {
  auto it = textures_.find(a);
  if (it != textures_.end()) return it->second;
  return textures_[a] = Textures::Load(a->image);  // null once for a missing picture, not retried
}

void SkeletonAnimation::Draw(DrawList& dl, const Affine& toScreen, const MaterialParams& p) const {
  if (!skeleton_) return;
  static const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const Slot& s : skeleton_->Slots()) {
    const Attachment* a = s.attachment;
    if (!a) continue;
    const TexturePtr& tex = TextureFor(a);
    if (!tex) continue;
    Color c = skeleton_->DrawColor(s) * p.color;
    c.a *= p.alpha;
    // Skips slots too faint to see, before their corners are computed. Skeleton, slot and material
    // alpha multiply: 0.1 each gives 0.001, which is dropped.
    if (c.a <= 0.002f) continue;
    AttachmentQuad q = skeleton_->Quad(s, float(tex->width()), float(tex->height()));
    // The draw list wants top-left, top-right, bottom-right, bottom-left.
    Vec2 pos[4] = {toScreen.Apply(q.corners[3]), toScreen.Apply(q.corners[2]), toScreen.Apply(q.corners[1]),
                   toScreen.Apply(q.corners[0])};
    Color cols[4] = {c, c, c, c};
    dl.AddQuad(tex, pos, uv, cols, p.blend);
  }
}

void SkeletonAnimation::Emit(RenderContext& ctx) {
  if (!skeleton_ || !ctx.list) return;
  Draw(*ctx.list, ctx.worldToScreen, Params(ctx.time));
}

// Encloses the slots as last posed. Slots without a picture are left out, but faded ones count, as
// colour is not looked at.
Rect SkeletonAnimation::WorldBounds() const {
  if (!skeleton_) return {};
  bool any = false;
  Vec2 lo{}, hi{};
  for (const Slot& s : skeleton_->Slots()) {
    if (!s.attachment) continue;
    const TexturePtr& tex = TextureFor(s.attachment);
    if (!tex) continue;
    AttachmentQuad q = skeleton_->Quad(s, float(tex->width()), float(tex->height()));
    for (Vec2 c : q.corners) {
      // The first corner starts the box; starting from zero would stretch it to the world origin.
      if (!any) lo = hi = c;
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
      any = true;
    }
  }
  if (!any) return {};
  // A tiny minimum size keeps a flat or edge-on puppet from giving an empty rectangle.
  return {lo.x, lo.y, std::max(hi.x - lo.x, 1e-3f), std::max(hi.y - lo.y, 1e-3f)};
}

bool SkeletonAnimation::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  auto num = [&](size_t i, float def) {
    if (i >= args.size()) return def;
    try {
      // stof reads a leading number, so "2x" gives 2; text without one, or a number out of range,
      // throws and falls back to the default.
      return std::stof(args[i]);
    } catch (...) {
      LogError("{}: \"{}\" is not a number", action, args[i]);
      return def;
    }
  };
  // The argument order differs between actions: SetAnimation takes name, loop, track, while
  // AddAnimation takes name, loop, delay, track, and SetEmptyAnimation takes mix, track. "run",
  // "false", "0.5", "1" for AddAnimation queues "run" on track 1 with a delay of 0.5.
  if (action == "SetAnimation" && !args.empty()) {
    SetAnimation(int(num(2, 0)), args[0], ActionFlag(args, 1, true));
    return true;
  }
  if (action == "AddAnimation" && !args.empty()) {
    AddAnimation(int(num(3, 0)), args[0], ActionFlag(args, 1, true), num(2, 0));
    return true;
  }
  if (action == "SetEmptyAnimation") {
    SetEmptyAnimation(int(num(1, 0)), num(0, 0));
    return true;
  }
  if (action == "SetTimeScale") {
    SetTimeScale(num(0, 1));
    return true;
  }
  return false;
}

namespace AnimTweens {

TweenPtr Fade(SkeletonAnimation* s, float alpha, float dur) {
  // The tween can outlive the component, so the lambdas hold a Ref and test it on each call
  // instead of keeping the raw pointer.
  Ref<SkeletonAnimation> ref(s);
  return Tweens::To([ref] { return ref ? ref->color().a : 0.f; },
                    [ref](float a) {
                      if (ref) ref->SetColor(ref->color().WithAlpha(a));
                    },
                    alpha, dur)
      ->SetTarget(s);
}

// Moves all four channels, alpha included, so a Fade running on the same puppet would write alpha
// as well and the later write in a frame wins.
TweenPtr ColorTo(SkeletonAnimation* s, Color c, float dur) {
  Ref<SkeletonAnimation> ref(s);
  return Tweens::To([ref] { return ref ? ref->color() : Color::White(); },
                    [ref](Color v) {
                      if (ref) ref->SetColor(v);
                    },
                    c, dur)
      ->SetTarget(s);
}

}  // namespace AnimTweens

}  // namespace yl
