/*
 * Fades one image by linear tweens, either its alpha alone or its whole colour, and stops drawing
 * it once a fade ends transparent. Both fade methods put the start value on the image at once,
 * switch drawing back on and return the tween; with no image set they return null and the callback
 * does not run. Each fade raises a shared counter, by which a finishing tween can tell whether a
 * newer fade has begun.
 */
#include "game/flow/ScreenFadeUI.h"

#include "engine/core/Registry.h"
#include "game/ui/UGUIExtension.h"

namespace {
// The default colour {0, 0, 0, 0} means "keep the image's colour". Opaque black {0, 0, 0, 1} sums
// to 1 and so is applied.
bool IsClearBlack(yl::Color c) { return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 9.9999994e-11f; }
}  // namespace

void ScreenFadeUI::SetFadeUIColor(yl::Color color) {
  if (auto* img = fadeUI.Get()) img->color = color;
}

yl::TweenPtr ScreenFadeUI::ScreenDoFade(float startValue, float endValue, float duartion, float delay, yl::Color color,
                                        std::function<void()> callback) {
  yl::Image* img = fadeUI.Get();
  if (!img) return nullptr;
  if (!IsClearBlack(color)) img->color = color;
  img->cull = false;
  // Comes after the colour, whose own alpha it replaces: a fade from 0 to 1 with {0, 0, 0, 1} must
  // start at 0.
  img->color.a = startValue;
  int gen = ++fadeGeneration_;
  yl::Ref<yl::Image> ref(img);
  auto t = yl::Tweens::To([ref] { return ref ? ref->color.a : 0.f; },
                          [ref](float a) {
                            if (ref) ref->color.a = a;
                          },
                          endValue, duartion);
  t->SetEase(yl::Ease::Linear)->SetTarget(img);
  if (delay > 0) t->SetDelay(delay);
  yl::Ref<ScreenFadeUI> self(this);
  t->OnComplete([ref, self, callback, endValue, gen] {
    if (callback) callback();
    // A fade the callback started owns the image now.
    if (ref && self && self->fadeGeneration_ == gen && uiutil::Approximately(endValue, 0)) ref->cull = true;
  });
  return t;
}

yl::TweenPtr ScreenFadeUI::ScreenColorDoFade(yl::Color startColor, yl::Color endColor, float duartion, float delay,
                                             std::function<void()> callback) {
  yl::Image* img = fadeUI.Get();
  if (!img) return nullptr;
  img->color = startColor;
  img->cull = false;
  int gen = ++fadeGeneration_;
  yl::Ref<yl::Image> ref(img);
  auto t = yl::Tweens::To([ref] { return ref ? ref->color : yl::Color{}; },
                          [ref](yl::Color c) {
                            if (ref) ref->color = c;
                          },
                          endColor, duartion);
  t->SetEase(yl::Ease::Linear)->SetTarget(img);
  if (delay > 0) t->SetDelay(delay);
  yl::Ref<ScreenFadeUI> self(this);
  t->OnComplete([ref, self, callback, gen] {
    if (callback) callback();
    // Here the end is judged by the alpha the image really has, read after the callback.
    if (ref && self && self->fadeGeneration_ == gen && uiutil::Approximately(ref->color.a, 0)) ref->cull = true;
  });
  return t;
}

bool ScreenFadeUI::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  if (action == "ScreenDoFade" && args.size() >= 2) {
    // Text that is not a number reads as 0; without a third argument the fade takes one second.
    ScreenDoFade(std::strtof(args[0].c_str(), nullptr), std::strtof(args[1].c_str(), nullptr),
                 args.size() > 2 ? std::strtof(args[2].c_str(), nullptr) : 1.f);
    return true;
  }
  return false;
}

void ScreenFadeUI::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  r.ReadRef("fadeUI", fadeUI);
}

YL_REGISTER_COMPONENT(ScreenFadeUI);
