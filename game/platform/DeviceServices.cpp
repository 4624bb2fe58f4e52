/*
 * Keeps device facts in file-level variables that are filled on first use, and runs a single toast
 * box over the UI. A value of -1, a false flag or an empty string marks a fact as not read yet,
 * and Reset puts these marks back. Toasts pass through Show, which builds the view when needed,
 * replaces the text and restarts the fade. During static initialization a callback is also handed
 * to GameDataManager, so a failed save appears as a long toast.
 */
#include "game/platform/DeviceServices.h"

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/save/GameDataManager.h"

namespace {
int screenW = -1, screenH = -1;
float canvasScale = -1, canvasScaleRecip = -1;
bool platformRead = false;
RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
std::string streaming, persistent, sysInfo;

void ReadScreen() {
  if (screenW != -1 && screenH != -1) return;
  yl::Vec2 s = yl::UIScreen::Size();
  screenW = int(s.x);
  screenH = int(s.y);
}

// Falls back to the first root canvas listed when none is in a persistent scene, and to null when
// there is no canvas yet.
yl::Canvas* FindCanvas() {
  yl::Canvas* any = nullptr;
  for (yl::Canvas* c : yl::Canvas::RootCanvases()) {
    yl::Scene* sc = c->gameObject()->scene();
    if (sc && sc->persistent()) return c;  // the global UI lives in the persistent scene
    if (!any) any = c;
  }
  return any;
}
}  // namespace

bool GameDevicetData::IsUnread(float v) {
  float diff = std::fabs(v - -1.f);
  // Near -1 the tolerance is about 1e-6: -1.0000005 still counts as unread, while -1.00001 does
  // not. A real scale factor is positive and so never comes close.
  float tol = std::max(0.000001f * std::max(std::fabs(v), 1.f), 8 * FLT_MIN);
  return diff < tol;
}

int GameDevicetData::ScreenW() {
  ReadScreen();
  return screenW;
}
int GameDevicetData::ScreenH() {
  ReadScreen();
  return screenH;
}

float GameDevicetData::CanvasScaleFactor() {
  if (!IsUnread(canvasScale)) return canvasScale;
  yl::Canvas* c = FindCanvas();
  if (!c) return 1.f;
  float f = c->scaleFactor();
  // Written as a negation so that NaN is refused along with zero and negative values. Nothing is
  // stored in that case, and the next call asks the canvas again.
  if (!(f > 0)) return 1.f;
  canvasScale = f;
  // Both values are stored together, so they cannot disagree: a factor of 1.25 gives a reciprocal
  // of 0.8.
  canvasScaleRecip = 1.f / f;
  return canvasScale;
}

float GameDevicetData::CanvasScaleFactorReciprocal() {
  if (IsUnread(canvasScaleRecip)) {
    // This call fills canvasScaleRecip as a side effect. Without a usable canvas it answers 1, the
    // result here is 1 too, and the reciprocal stays unread.
    float f = CanvasScaleFactor();
    return 1.f / f;
  }
  return canvasScaleRecip;
}

RuntimePlatform GameDevicetData::RuntimePlatform() {
  // A separate flag is needed because the variable's starting value, LinuxPlayer, is also a valid
  // answer.
  if (!platformRead) {
    platform = DeviceUtility::Platform();
    platformRead = true;
  }
  return platform;
}

const std::string& GameDevicetData::AppStreamingAssetsPath() {
  // The caller gets a reference to the file-level string, so a later Reset empties what it refers
  // to.
  if (streaming.empty()) streaming = DeviceUtility::StreamingAssetsPath();
  return streaming;
}
const std::string& GameDevicetData::AppPersistentDataPath() {
  if (persistent.empty()) persistent = DeviceUtility::PersistentDataPath();
  return persistent;
}

const std::string& GameDevicetData::SystemInfoData() {
  if (sysInfo.empty()) {
    auto tf = [](bool b) { return b ? "True" : "False"; };
    sysInfo = "设备名称:" + DeviceUtility::DeviceName() + "\n";
    sysInfo += "设备类型:" + DeviceUtility::DeviceModel() + "\n";
    sysInfo += "设备ID:" + DeviceUtility::DeviceName() + "-" + DeviceUtility::OperatingSystem() + "\n";
    sysInfo += "设备OS:" + DeviceUtility::OperatingSystem() + "\n";
    sysInfo += "显卡类型:" + DeviceUtility::GraphicsDeviceType() + "\n";
    sysInfo += "支持的纹理格式:\n";
    // Desktop GPUs here take neither compressed format through SDL's renderer.
    sysInfo += std::string("ETC2_RGBA8:") + tf(false) + "\n";
    sysInfo += std::string("ASTC_4x4:") + tf(DeviceUtility::SupportsAstc());
  }
  return sysInfo;
}

void GameDevicetData::Reset() {
  screenW = screenH = -1;
  canvasScale = canvasScaleRecip = -1;
  platformRead = false;
  streaming.clear();
  persistent.clear();
  sysInfo.clear();
}

// ---- toast ----

namespace {
struct ToastView {
  yl::Ref<yl::GameObject> root;
  yl::Ref<yl::CanvasGroup> group;
  yl::Ref<yl::Text> text;
  yl::Ref<yl::RectTransform> box;
};
ToastView view;

// The toast facility, made once and kept for the run.
bool EnsureView() {
  // The view is built again if one of these references has become empty.
  if (view.root && view.group && view.text) return true;
  yl::GameObject* go = yl::GameObject::Create("[NativeToast]");
  yl::DontDestroyOnLoad(go);
  go->AddComponent<yl::RectTransform>();
  auto* canvas = go->AddComponent<yl::Canvas>();
  canvas->sortingOrder = 30000;
  yl::GameObject* boxGo = yl::GameObject::Create("Toast", go->transform());
  auto* rt = boxGo->AddComponent<yl::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.18f};
  rt->sizeDelta = {900, 96};
  auto* bg = boxGo->AddComponent<yl::Image>();
  bg->color = {0.08f, 0.08f, 0.08f, 0.78f};
  // Neither the box, its group nor the text takes raycasts, so a toast does not block the buttons
  // under it.
  bg->raycastTarget = false;
  auto* cg = boxGo->AddComponent<yl::CanvasGroup>();
  cg->alpha = 0;
  cg->interactable = false;
  cg->blocksRaycasts = false;
  yl::GameObject* textGo = yl::GameObject::Create("Text", boxGo->transform());
  auto* trt = textGo->AddComponent<yl::RectTransform>();
  trt->Stretch();
  auto* t = textGo->AddComponent<yl::Text>();
  t->style.size = 40;
  t->alignment = yl::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  view = {yl::Ref<yl::GameObject>(go), yl::Ref<yl::CanvasGroup>(cg), yl::Ref<yl::Text>(t), yl::Ref<yl::RectTransform>(rt)};
  return true;
}

void Show(const std::string& s, float seconds) {
  if (!EnsureView()) return;
  yl::CanvasGroup* cg = view.group.Get();
  view.text->SetText(s);
  // Long texts widen the box up to most of the reference width.
  yl::Vec2 pref = view.text->PreferredSize();
  // The 80 is room around the text: a text 100 wide gets the minimum of 300, one 600 wide gets
  // 680, and one 2000 wide is held at 1700.
  view.box->SetSizeDelta({std::clamp(pref.x + 80, 300.f, 1700.f), 96});
  // The previous toast's sequence has to go first, or its fade and its closing callback would dim
  // and empty the new message. Kill finds it through the target set at the end of this method.
  yl::Tweens::Kill(cg);
  cg->alpha = 1;
  auto seq = yl::Tweens::NewSequence();
  seq->AppendInterval(seconds);
  seq->Append(yl::Tweens::To([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, 0.f, 0.4f)
                  ->SetEase(yl::Ease::Linear));
  seq->AppendCallback([] {
    if (view.text) view.text->SetText("");
  });
  seq->SetTarget(cg)->SetUpdate(true);
}
}  // namespace

void NativeToast::ShowShortToast(const std::string& toastText) { Show(toastText, kShortSeconds); }
void NativeToast::ShowLongToast(const std::string& toastText) { Show(toastText, kLongSeconds); }

std::string NativeToast::CurrentText() {
  // A box that has faded to zero counts as no toast, even if its text has not been cleared yet.
  if (!view.text || !view.group || view.group->alpha <= 0) return {};
  return view.text->text();
}

namespace {
// A save the disk refused is told over whatever is on screen; the save path knows nothing of the UI.
const bool kSaveNoticeInstalled = [] {
  // The constant exists so that its initializer runs this registration without anyone having to
  // call it.
  GameDataManager::SetFailureNotice([](const std::string& text) { NativeToast::ShowLongToast(text); });
  return true;
}();
}  // namespace
