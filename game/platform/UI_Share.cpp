/*
 * Captures the game screen, shows it on a panel, and shares or saves a picture cropped from that
 * panel. Init comes first: it sets the file path and connects the buttons. Opening asks the
 * renderer for one frame to display; when the fade-in ends, a second frame is taken and cropped
 * into tex_LocalShare and the file at shareTexPath. Saving to the album works from the texture,
 * while sharing sends the file. Closing releases both textures but leaves the file on disk. The
 * captures, fades and share answers finish later through callbacks, which check that the panel
 * still exists.
 */
#include "game/platform/UI_Share.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"
#include "engine/core/Tween.h"
#include "engine/render/RenderSystem.h"
#include "game/core/DeviceUtility.h"
#include "game/core/LLog.h"
#include "game/fx/TextureUtility.h"
#include "game/platform/DeviceServices.h"
#include "game/platform/OvrakSimulator.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"

YL_REGISTER_COMPONENT(UI_Share);

namespace fs = std::filesystem;

// ---------------------------------------------------------------- share facility

bool NativeShare::IsAppInstalled(const std::string& package) { return ovraksdk::SimulatorSettings::Load().apps.count(package) != 0; }

void NativeShare::ShareFile(const std::string& path, const std::string& package,
                            std::function<void(const std::string&)> done) {
  // The simulated phone keeps what it was sent, one folder per app ("list" for the share sheet).
  fs::path dir = fs::path(DeviceUtility::PersistentDataPath()) / "shared" / (package.empty() ? "list" : package);
  // With an error_code the filesystem calls report failure through ec instead of throwing. A
  // failed folder creation skips the copy, and ec still holds that error when the result text is
  // chosen below.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) fs::copy_file(path, dir / fs::path(path).filename(), fs::copy_options::overwrite_existing, ec);
  std::string result = ec ? "Failed" : "Success";
  // The result is already fixed here, but it is delivered through a timer, so the caller sees the
  // same late answer that a real share sheet gives.
  yl::Timer::Register(0, [done, result] {
    if (done) done(result);
  });
}

// ---------------------------------------------------------------- panel

void UI_Share::Init() {
  // The path and the closed look are set again on each call; only the button wiring below is
  // limited to the first one.
  shareTexPath = DeviceUtility::PersistentDataPath() + "/share.jpg";
  if (auto* cg = cg_sharePlane.Get()) UGUIExtension::SetCanvasGroup(cg, 0.f, false, false);
  if (auto* e = img_eff.Get()) e->alpha = 0;
  // A second round of listeners would make one tap share or save twice.
  if (wired_) return;
  wired_ = true;
  // The listeners capture a bare this, so their subscriptions are kept in subs_ and dropped in
  // OnDestroy. A button that is not set in the scene is skipped.
  auto bind = [this](yl::Ref<yl::Button>& b, std::function<void()> f) {
    if (auto* x = b.Get()) subs_.push_back(x->onClick.Listen(std::move(f)));
  };
  bind(btnWeChat, [this] { SharePicToPlatform(PlatformType::WeChat); });
  bind(btnQQ, [this] { SharePicToPlatform(PlatformType::QQ); });
  bind(btnMore, [this] { SharePicToPlatform(PlatformType::List); });
  bind(btnSave, [this] { SaveTextureToAlbum(); });
  bind(btnHide, [this] { Hide(); });
}

void UI_Share::OnDestroy() { subs_.clear(); }

// Tells both the event's listeners and the current UI_Manager: true just before a capture, false
// when the panel closes.
void UI_Share::RaiseShot(bool on) {
  OnSreenShotEvent.Invoke(on);
  // The corner buttons stay out of the picture.
  if (auto* ui = UI_Manager::Current()) ui->UIShareManager_OnSreenShotEvent(on);
}

// The callback runs as soon as the capture has been requested, so it can't count on tex_Scene or
// the framed copy being there yet.
void UI_Share::ShowPanel(bool, Action callback) {
  gameObject()->SetActive(true);
  ScreenShot();
  if (callback) callback();
}

void UI_Share::ScreenShot() {
  // Must come before the capture request, so that the next frame is drawn with the corner buttons
  // already gone.
  RaiseShot(true);
  auto* rs = yl::RenderSystem::Instance();
  if (!rs) {
    LLog::LogError("没有渲染系统, 无法截图");
    return;
  }
  yl::Ref<UI_Share> self(this);
  rs->CaptureNextFrame([self](yl::TexturePtr shot) {
    if (!self || !shot) return;
    self->tex_Scene = shot;
    if (auto* r = self->rawimg_Shot.Get()) {
      r->texture = shot;
      // The middle of a wider (or taller) screen, so the picture keeps its proportions.
      yl::Vec2 size = r->rectTransform()->sizeDelta;
      // Width over height of the display area and of the shot; 0 marks an unusable size, and then
      // the full image is shown. Example: a 1600x900 area wants 1.78 and a 2400x1080 shot has
      // 2.22, so the shot is too wide. The visible width is 1.78 / 2.22 = 0.8, starting at (1 -
      // 0.8) / 2 = 0.1, which cuts a tenth off each side. A 1600x1200 shot has 1.33, so its height
      // is cut to 0.75, starting at 0.125.
      float want = size.y > 0 ? size.x / size.y : 0, have = shot->height() > 0 ? float(shot->width()) / shot->height() : 0;
      r->uvRect = {0, 0, 1, 1};
      if (want > 0 && have > want) r->uvRect = {(1 - want / have) / 2, 0, want / have, 1};
      else if (want > 0 && have > 0 && have < want) r->uvRect = {0, (1 - have / want) / 2, 1, have / want};
    }
    auto* cg = self->cg_sharePlane.Get();
    if (cg) UGUIExtension::SetCanvasGroup(cg, {}, false, true);
    if (auto* e = self->img_eff.Get()) {
      // The flash starts at 0.8 opacity and fades out over the same 0.3 seconds in which the panel
      // fades in.
      e->alpha = 0.8f;
      UGUIExtension::FadeAlpha(e, 0, 0.3f)->SetEase(yl::Ease::Linear);
    }
    if (!cg) return;
    // The second capture waits for the fade to end; taken earlier, it would show the panel half
    // transparent.
    UGUIExtension::FadeAlpha(cg, 1, 0.3f)->SetEase(yl::Ease::InSine)->OnComplete([self] {
      if (!self || !self->cg_sharePlane) return;
      UGUIExtension::SetCanvasGroup(self->cg_sharePlane.Get(), {}, true, true);
      // The panel as it now stands, framed: the copy that is shared and saved.
      if (auto* rs2 = yl::RenderSystem::Instance())
        rs2->CaptureNextFrame([self](yl::TexturePtr frame) {
          if (self) self->MakeFramedCopy(frame);
        });
    });
  });
}

// Crops the captured frame to the paper frame's screen rectangle, or to the shot image's when no
// paper frame is set, or keeps the whole frame when neither exists. The result goes to memory for
// the album and to shareTexPath for sharing.
void UI_Share::MakeFramedCopy(const yl::TexturePtr& frame) {
  if (!frame || !frame->surface()) return;
  SDL_Surface* src = frame->surface();
  SDL_Rect r{0, 0, src->w, src->h};
  if (auto* f = rect_Frame ? rect_Frame.Get() : (rawimg_Shot ? rawimg_Shot->rectTransform() : nullptr)) {
    yl::Rect s = f->ScreenRect();
    // Both corners are clamped rather than the size, so a frame hanging over the edge loses just
    // the hidden part: x = -10 with width 500 gives x0 = 0 and x1 = 490, a crop 490 pixels wide.
    int x0 = std::clamp(int(s.x), 0, src->w), y0 = std::clamp(int(s.y), 0, src->h);
    int x1 = std::clamp(int(s.x + s.w), 0, src->w), y1 = std::clamp(int(s.y + s.h), 0, src->h);
    // A rectangle of one pixel or less in either direction, such as one lying off the screen, is
    // ignored and the whole frame is kept.
    if (x1 - x0 > 1 && y1 - y0 > 1) r = {x0, y0, x1 - x0, y1 - y0};
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, r.w, r.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return;
  // Copies the pixels as they are. With blending on, partly transparent ones would be mixed into
  // the new surface's empty background.
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(src, &r, out, nullptr);
  tex_LocalShare = yl::Texture::FromSurface(out, "share");
  TextureUtility::SaveTexture(tex_LocalShare.get(), shareTexPath, false);
}

void UI_Share::SaveTextureToAlbum() {
  // There is nothing to save until the fade-in has finished and the framed copy exists, nor after
  // the panel is closed.
  if (!tex_LocalShare) return;
  yl::Ref<UI_Share> self(this);
  TextureUtility::SaveTextureToAlbum(tex_LocalShare.get(), "", false, [self](bool ok, const std::string& path) {
    if (self) self->OnSaved(ok, path);
  });
}

void UI_Share::OnSaved(bool success, const std::string& path) {
  if (auto* t = rect_tipSave.Get()) {
    // A second save restarts the notice from where it is.
    yl::Tweens::Kill(t);
    yl::Ref<yl::RectTransform> tr(t);
    auto moveTo = [tr](float y, float d) {
      return yl::Tweens::To([tr] { return tr ? tr->anchoredPosition.y : 0.f; },
                            [tr](float v) {
                              if (tr) tr->SetAnchoredPosition({tr->anchoredPosition.x, v});
                            },
                            y, d);
    };
    auto seq = yl::Tweens::NewSequence();
    // Slides to -73, waits, and returns to 0: 0.7 + 0.8 + 0.5 = 2 seconds in all.
    seq->Append(moveTo(-73, 0.7f))->AppendInterval(0.8f)->Append(moveTo(0, 0.5f));
    // Ties the sequence to the rectangle, which is what the Kill call above looks it up by.
    seq->SetTarget(t);
  }
  // A failed save clears the path, so the "saved" query doesn't go on answering for an earlier
  // picture.
  lastSaved_ = success ? path : std::string();
  LLog::Log(fmt::format("生成截图:{0} path:{1}", success, path));
  OnSaveImgCallback.Invoke(success, path);
}

void UI_Share::SharePicToPlatform(PlatformType platformType) {
  LLog::Log("分享图片路径:" + shareTexPath);
  std::string package;
  if (platformType == PlatformType::QQ) {
    // QQ has two possible packages; the second is tried only when the first is not installed.
    if (NativeShare::IsAppInstalled("com.tencent.mobileqq")) package = "com.tencent.mobileqq";
    else if (NativeShare::IsAppInstalled("com.tencent.tim")) package = "com.tencent.tim";
  } else if (platformType == PlatformType::WeChat) {
    if (NativeShare::IsAppInstalled("com.tencent.mm")) package = "com.tencent.mm";
  }
  // An empty package is valid just for the List choice, where it asks for the system share list.
  // For a named app it means that no matching package was found.
  if (platformType != PlatformType::List && package.empty()) {
    NativeToast::ShowShortToast("没有安装该应用程序或该应用程序版本过低");
    return;
  }
  yl::Ref<UI_Share> self(this);
  NativeShare::ShareFile(shareTexPath, package, [self, package](const std::string& result) {
    LLog::Log("分享结果:" + result);
    if (self) self->lastShare_ = (package.empty() ? "list" : package) + " " + result;
  });
}

void UI_Share::HidePanel(bool immediate, Action callback) {
  auto* cg = cg_sharePlane.Get();
  yl::Ref<UI_Share> self(this);
  // Shared by both ways of closing: after the fade, or at once. The caller's callback runs even if
  // the panel is gone by then.
  auto done = [self, callback] {
    if (self) {
      if (auto* c = self->cg_sharePlane.Get()) UGUIExtension::SetCanvasGroup(c, {}, false, false);
      self->gameObject()->SetActive(false);
    }
    if (callback) callback();
  };
  if (cg) UGUIExtension::SetCanvasGroup(cg, {}, false, true);
  if (cg && !immediate) {
    UGUIExtension::FadeAlpha(cg, 0, 0.5f)->SetEase(yl::Ease::OutSine)->OnComplete(done);
  } else {
    if (cg) cg->alpha = 0;
    done();
  }
  tex_Scene.reset();
  tex_LocalShare.reset();
  if (auto* r = rawimg_Shot.Get()) r->texture.reset();
  RaiseShot(false);
}

void UI_Share::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.ReadRef("rect_tipSave", rect_tipSave);
  r.ReadRef("cg_sharePlane", cg_sharePlane);
  r.ReadRef("img_eff", img_eff);
  r.ReadRef("rawimg_Shot", rawimg_Shot);
  r.ReadRef("rect_Frame", rect_Frame);
  r.ReadRef("btnHide", btnHide);
  r.ReadRef("btnWeChat", btnWeChat);
  r.ReadRef("btnQQ", btnQQ);
  r.ReadRef("btnMore", btnMore);
  r.ReadRef("btnSave", btnSave);
}

bool UI_Share::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  // The share argument is a number clamped to the enum's range: "7" becomes 2 (List), and text
  // that is not a number becomes 0 (WeChat).
  if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else if (action == "Save") SaveTextureToAlbum();
  else if (action == "Share" && !args.empty()) SharePicToPlatform(PlatformType(std::clamp(std::atoi(args[0].c_str()), 0, 2)));
  else return false;
  return true;
}

bool UI_Share::DriverGet(const std::string& name, std::string& out) const {
  if (name == "open") out = IsActive() ? "true" : "false";
  else if (name == "captured") out = tex_Scene ? "true" : "false";
  else if (name == "framed") out = tex_LocalShare && fs::exists(shareTexPath) ? "true" : "false";
  else if (name == "saved") out = !lastSaved_.empty() && fs::exists(lastSaved_) ? "true" : "false";
  else if (name == "shared") out = lastShare_;
  else if (name == "album") out = TextureUtility::AlbumFolder();
  else return false;
  return true;
}
