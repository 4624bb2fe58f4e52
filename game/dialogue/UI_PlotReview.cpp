/*
 * Keeps a readable record of spoken dialogue. Init subscribes to the dialogue panel's line event,
 * and each event goes through AddPlot, which builds one entry from a template and puts it last in
 * the scroll content. plotCount_ and listPlot grow together there and are reset together by
 * Dispose, which also empties the content. Lines spoken before Init has subscribed are not
 * recorded.
 */
#include "game/dialogue/UI_PlotReview.h"

#include <fmt/format.h>

#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/Text.h"
#include "game/core/LLog.h"
#include "game/dialogue/UI_Dialogue.h"
#include "game/ui/UGUIExtension.h"
#include "game/ui/UI_Manager.h"

void UI_PlotReview::Init() {
  if (auto* g = cg.Get()) UGUIExtension::SetCanvasGroup(g, 0.f, false, false);
  UI_Dialogue* dlg = nullptr;
  if (auto* root = UIMgr()) dlg = root->Dialogue<UI_Dialogue>();
  // One subscription however often the root starts up: each line makes one entry.
  if (dlg && listenedTo_.Get() != dlg) {
    dialogueSub_ = dlg->OnDialogueEvent.Listen(
        [this](int, const std::string& name, const std::string& text) { AddPlot(name, text); });
    // Remembered so that a second Init with the same panel skips the Listen above; a different
    // panel replaces the subscription.
    listenedTo_ = yl::Ref<UI_Dialogue>(dlg);
  }
  if (!hideSub_)
    if (auto* b = btn_hide.Get()) hideSub_ = b->onClick.Listen([this] { Hide(); });
}

void UI_PlotReview::AddPlot(const std::string& roleName, const std::string& dialog) {
  yl::Transform* content = trans_scrollContent.Get();
  yl::GameObject* go = content ? yl::SceneLoader::InstantiateTemplate(entryTemplate, content) : nullptr;
  // Null stands for a missing content as well as for a template that made nothing. Leaving here
  // keeps plotCount_ at the number of entries really built.
  if (!go) {
    LLog::LogError(fmt::format("UI_PlotReview: 模板 {} 不能生成条目", entryTemplate));
    return;
  }
  go->transform()->SetParent(content, false);
  go->transform()->SetAsLastSibling();
  go->transform()->SetLocalScale({1, 1, 1});
  // The children are found by name. A template without "Name" or "Text" still yields a counted
  // entry, with that part left unset.
  if (auto* n = go->transform()->Find("Name"))
    if (auto* t = n->gameObject()->GetComponent<yl::Text>()) t->SetText(roleName + ":");
  if (auto* n = go->transform()->Find("Text"))
    if (auto* t = n->gameObject()->GetComponent<yl::Text>()) t->SetText(dialog);
  ++plotCount_;
  listPlot.emplace_back(go);
}

void UI_PlotReview::Dispose() {
  if (auto* content = trans_scrollContent.Get()) {
    // auto makes this a separate list, so destroying children can't disturb the walk. Whatever
    // stands under the content goes, not just what AddPlot made.
    auto children = content->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) yl::Destroy((*it)->gameObject());
  }
  listPlot.clear();
  plotCount_ = 0;
}

void UI_PlotReview::ShowPanel(bool immediate, Action callback) {
  FadePanel(cg.Get(), true, kFadeDuration, immediate, std::move(callback));
}

void UI_PlotReview::HidePanel(bool immediate, Action callback) {
  FadePanel(cg.Get(), false, kFadeDuration, immediate, std::move(callback));
}

bool UI_PlotReview::InvokeAction(const std::string& action, const std::vector<std::string>&) {
  if (action == "Dispose") Dispose();
  else if (action == "Show") Show();
  else if (action == "Hide") Hide();
  else return false;
  return true;
}

bool UI_PlotReview::DriverGet(const std::string& name, std::string& out) const {
  if (name == "PlotCount") {
    out = std::to_string(plotCount_);
    return true;
  }
  if (name == "IsActive") {
    out = IsActive() ? "true" : "false";
    return true;
  }
  return false;
}

void UI_PlotReview::ReadSettings(yl::SettingsReader& r) {
  UI_PanelBase::ReadSettings(r);
  r.Read("entryTemplate", entryTemplate);
  r.ReadRef("trans_scrollContent", trans_scrollContent);
  r.ReadRef("cg", cg);
  r.ReadRef("btn_hide", btn_hide);
}

YL_REGISTER_COMPONENT(UI_PlotReview);
