/*
 * Steps an index through a list of pictures and puts the current one on a renderer. Start
 * registers for updates, binds the component that rendererType asks for and may begin playing;
 * OnUpdate then decides when to advance, SetIndex handles the end or the loop, and Show writes the
 * picture. Bind has to run before playback, because it fills the component reference and
 * TextureLength.
 */
#include "game/fx/SpriteAnimation.h"

#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "game/core/LLog.h"
#include "game/fx/ShaderParamUtility.h"

YL_REGISTER_COMPONENT(SpriteAnimation);

void SpriteAnimation::ReadSettings(yl::SettingsReader& r) {
  r.Read("rendererType", rendererType);
  r.Read("updateType", updateType);
  r.Read("animaIntervalTime", animaIntervalTime);
  r.Read("autoPlay", autoPlay);
  r.Read("autoPlayDelayTimer", autoPlayDelayTimer);
  r.Read("isLoop", isLoop);
  if (r.Has("animaSps") && r.Raw("animaSps").is_array()) {
    animaSps.clear();
    for (auto& v : r.Raw("animaSps")) {
      // ReadSpriteSetting looks a value up by key, so each array element is wrapped in an object
      // with one key. Entries it rejects are skipped, and later frames move up.
      nlohmann::json wrap = {{"v", v}};
      yl::SettingsReader sub(wrap, r.Context());
      yl::Sprite sp;
      if (yl::ReadSpriteSetting(sub, "v", sp)) animaSps.push_back(sp);
    }
  }
  if (r.Has("animaTexs") && r.Raw("animaTexs").is_array()) {
    animaTexs.clear();
    for (auto& v : r.Raw("animaTexs")) {
      nlohmann::json wrap = {{"v", v}};
      yl::SettingsReader sub(wrap, r.Context());
      yl::Sprite sp;
      if (yl::ReadSpriteSetting(sub, "v", sp)) animaTexs.push_back(sp.texture);
    }
  }
  OnAnimaEnd.Read(r, "OnAnimaEnd");
}

// TextureLength follows the list this renderer type draws from: sprites for UIImage and
// SpriteRenderer, textures for the other two.
void SpriteAnimation::Bind() {
  switch (rendererType) {
    case RendererType::UIImage:
      image = GetComponent<yl::Image>();
      if (!image) LLog::LogError("image component null");
      TextureLength = int(animaSps.size());
      break;
    case RendererType::UIRawImage:
      rawImage = GetComponent<yl::RawImage>();
      if (!rawImage) LLog::LogError("RawImage component null");
      TextureLength = int(animaTexs.size());
      break;
    case RendererType::SpriteRenderer:
      spriteRenderer = GetComponent<yl::SpriteRenderer>();
      if (!spriteRenderer) LLog::LogError("spriteRenderer component null");
      TextureLength = int(animaSps.size());
      break;
    case RendererType::MeshRenderer:
      meshRenderer = GetComponent<yl::Renderer>();
      if (!meshRenderer) LLog::LogError("MeshRenderer component null");
      TextureLength = int(animaTexs.size());
      break;
  }
  isInit = true;
}

namespace {
// The coroutine holds a Ref, not a bare pointer, and resolves it after the wait, since the
// component may be gone by then.
yl::Routine DelayedPlay(yl::Ref<SpriteAnimation> self, float delay) {
  co_await yl::Seconds(delay);
  if (auto* s = self.Get()) s->Play(true);
}
}  // namespace

void SpriteAnimation::Start() {
  RegisterUpdate();
  Bind();
  if (!autoPlay) return;
  if (autoPlayDelayTimer != 0) yl::StartRoutine(this, DelayedPlay(yl::Ref<SpriteAnimation>(this), autoPlayDelayTimer));
  else Play(true);
}

void SpriteAnimation::OnUpdate(float dt) {
  if (!IsPlaying) return;
  if (updateType == UpdateType::EveryFrame) {
    SetIndex(index_ + 1);
    return;
  }
  // The timer restarts at zero and the excess is dropped, with at most one step per update. At an
  // interval of 0.15 and a dt of 0.1 it reads 0.1, then 0.2, so pictures change every 0.2.
  intervalTimer += dt;
  if (intervalTimer >= animaIntervalTime) {
    intervalTimer = 0;
    SetIndex(index_ + 1);
  }
}

// Listeners get the index as passed in, before the end is handled. With 4 pictures, index 4 wraps
// to 0 when looping; otherwise OnAnimaEnd is raised, playing stops and index 3 is kept.
void SpriteAnimation::SetIndex(int i) {
  index_ = i;
  OnAnimationPlayEvent.Invoke(i, 0.f);
  if (index_ >= TextureLength) {
    if (isLoop) {
      index_ = 0;
    } else {
      // Past the last frame: the last picture stays.
      OnAnimaEnd.Invoke();
      IsPlaying = false;
      index_ = std::max(0, TextureLength - 1);
      return;
    }
  }
  Show(index_);
}

void SpriteAnimation::Show(int i) {
  if (i < 0) return;
  switch (rendererType) {
    case RendererType::UIImage:
      if (auto* im = image.Get(); im && size_t(i) < animaSps.size()) im->sprite = animaSps[size_t(i)];
      break;
    case RendererType::SpriteRenderer:
      if (auto* sr = spriteRenderer.Get(); sr && size_t(i) < animaSps.size()) sr->sprite = animaSps[size_t(i)];
      break;
    case RendererType::UIRawImage:
      if (auto* ri = rawImage.Get(); ri && size_t(i) < animaTexs.size()) ri->texture = animaTexs[size_t(i)];
      break;
    case RendererType::MeshRenderer:
      if (auto* mr = meshRenderer.Get(); mr && size_t(i) < animaTexs.size())
        mr->material()->SetTexture(ShaderParamUtility::MainTex, animaTexs[size_t(i)]);
      break;
  }
}

// Play can come before Start, hence the Bind here. Without isReStart it resumes at the kept index
// and shows nothing new until the next step.
void SpriteAnimation::Play(bool isReStart) {
  if (!isInit) Bind();
  IsPlaying = true;
  if (isReStart) {
    intervalTimer = 0;
    SetIndex(0);
  }
}

void SpriteAnimation::Stop(bool isToBase) {
  IsPlaying = false;
  if (isToBase) {
    // Show is called directly, so going back to the first picture raises no play event.
    index_ = 0;
    Show(0);
  }
}

void SpriteAnimation::ForcePlayEnd() {
  IsPlaying = true;
  SetIndex(std::max(0, int(animaSps.size()) - 2));
}

void SpriteAnimation::SetSprites(std::vector<yl::Sprite> sps) {
  animaSps = std::move(sps);
  TextureLength = int(animaSps.size());
}

void SpriteAnimation::SetTextures(std::vector<yl::TexturePtr> texs) {
  animaTexs = std::move(texs);
  TextureLength = int(animaTexs.size());
}

bool SpriteAnimation::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // A missing argument means false here, so a bare "Play" resumes rather than restarts.
  bool flag = !args.empty() && (args[0] == "true" || args[0] == "1");
  if (action == "Play") Play(flag);
  else if (action == "Stop") Stop(flag);
  else if (action == "Pause") Pause();
  else if (action == "ForcePlayEnd") ForcePlayEnd();
  else return false;
  return true;
}
