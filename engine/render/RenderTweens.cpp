/*
 * Builds each tween from a getter and a setter lambda around a raw pointer, then passes that same
 * pointer to SetTarget. The lambdas own nothing, so the target is what ties a tween to the life of
 * the object it writes to; captured pointer and target must stay the same object.
 */
#include "engine/render/RenderTweens.h"

namespace yl::RenderTweens {

TweenPtr Fade(SpriteRenderer* r, float alpha, float dur) {
  // Writes alpha alone, so red, green and blue can change meanwhile; ColorTo writes the whole
  // colour, alpha included.
  return Tweens::To([r] { return r->color.a; }, [r](float a) { r->color.a = a; }, alpha, dur)->SetTarget(r);
}

TweenPtr ColorTo(SpriteRenderer* r, Color c, float dur) {
  return Tweens::To([r] { return r->color; }, [r](Color v) { r->color = v; }, c, dur)->SetTarget(r);
}

TweenPtr MaterialFloat(const MaterialPtr& m, const std::string& prop, float end, float dur) {
  Material* raw = m.get();
  // the tween holds the material alive only through its target: a dropped material ends it
  return Tweens::To([raw, prop] { return raw->GetFloat(prop, 0); }, [raw, prop](float v) { raw->SetFloat(prop, v); }, end, dur)
      ->SetTarget(raw);
}

TweenPtr MaterialColor(const MaterialPtr& m, const std::string& prop, Color end, float dur) {
  Material* raw = m.get();
  return Tweens::To([raw, prop] { return raw->GetColor(prop); }, [raw, prop](Color v) { raw->SetColor(prop, v); }, end, dur)
      ->SetTarget(raw);
}

TweenPtr MaterialFade(Renderer* r, float alpha, float dur) {
  // material() clones a shared material on first use, so the fade leaves other renderers that
  // shared it unchanged.
  MaterialPtr m = r->material();
  Material* raw = m.get();
  return Tweens::To([raw] { return raw->GetFloat("_Alpha", 1); }, [raw](float v) { raw->SetFloat("_Alpha", v); }, alpha, dur)
      ->SetTarget(raw);
}

TweenPtr LightIntensity(Light2D* l, float end, float dur) {
  return Tweens::To([l] { return l->intensity; }, [l](float v) { l->intensity = v; }, end, dur)->SetTarget(l);
}

TweenPtr LightColor(Light2D* l, Color end, float dur) {
  return Tweens::To([l] { return l->color; }, [l](Color v) { l->color = v; }, end, dur)->SetTarget(l);
}

}  // namespace yl::RenderTweens
