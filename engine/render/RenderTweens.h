#pragma once
// Tweens for render components. Each names its component (or material) as target, so
// Tweens::Kill(target) stops it and it ends when the target is destroyed.
#include <string>

#include "engine/core/Tween.h"
#include "engine/render/Light2D.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

namespace yl::RenderTweens {

TweenPtr Fade(SpriteRenderer* r, float alpha, float dur);         // colour alpha
TweenPtr ColorTo(SpriteRenderer* r, Color c, float dur);
// A float property of a material (target = the material: Tweens::Kill(mat.get()) stops it).
TweenPtr MaterialFloat(const MaterialPtr& m, const std::string& prop, float end, float dur);
TweenPtr MaterialColor(const MaterialPtr& m, const std::string& prop, Color end, float dur);
// Fades "_Alpha" of the renderer's own material copy.
TweenPtr MaterialFade(Renderer* r, float alpha, float dur);
TweenPtr LightIntensity(Light2D* l, float end, float dur);
TweenPtr LightColor(Light2D* l, Color end, float dur);

}  // namespace yl::RenderTweens
