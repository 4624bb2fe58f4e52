#pragma once
// The in-game UI root that stays on screen across chapters: the overlay panels, the corner
// buttons with the expandable "more" column, and the back button that asks before leaving.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "game/ui/ButtonPlus.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UI_PanelBase.h"

class UI_Manager : public yl::Component {
 public:
  virtual bool IsInitDown() const { return isInitDown_; }
  virtual void SetIsInitDown(bool on) { isInitDown_ = on; }
  yl::Event<> OnBackClickEvent;
  // Esc found nothing to close and no scene that plays: the scene itself may answer (stage
  // selection asks to quit).
  yl::Event<> OnBackKeyUnanswered;

  yl::Ref<UI_PanelBase> ui_Share, ui_Audio, ui_PlotReview, ui_Tip, ui_Dialogue, ui_Handbook;
  yl::Ref<yl::GameObject> ui_RedSystem;  // not a panel: initialised through its "Init" action
  yl::Ref<yl::CanvasGroup> cg_Panel;
  yl::Ref<yl::Button> m_Button_Shot, m_Button_More, m_Button_PlotReview, m_Button_PicBook, m_Button_Volume,
      m_Button_Back;
  yl::Ref<yl::RectTransform> m_Panel_MoreBtns;
  yl::Ref<yl::CanvasGroup> cg_Panel_MoreBtns;
  yl::Ref<yl::Button> btnMoreHide;
  yl::Vec2 baseMorePanelSize{135, 781.4661f};
  bool isExpand = false;
  // Desktop: the key that asks the back question in a chapter or closes what is open on top.
  std::string backKey = "Escape";

  // The root of the run (the one the global UI holder keeps), or null.
  static UI_Manager* Current();

  // Typed panels; T is complete where these are called.
  template <class T> T* Dialogue() const { return dynamic_cast<T*>(ui_Dialogue.Get()); }
  template <class T> T* Tip() const { return dynamic_cast<T*>(ui_Tip.Get()); }
  template <class T> T* PlotReview() const { return dynamic_cast<T*>(ui_PlotReview.Get()); }

  void Init();
  void Show();
  void Hide();
  void Expand(bool isToExpand);
  yl::Vec2 FlyTargetPos() const;

  void Button_Shot_OnClick();
  void Button_More_OnClick();
  void Button_PlotReview_OnClick();
  void Button_tuJian_OnClick();
  void Button_volume_OnClick();
  void Button_OnBack();
  void UIShareManager_OnSreenShotEvent(bool isScreenShot);
  // Esc on desktop: closes the top window, else the top panel, else the pause menu; else, in a
  // scene that plays (a chapter or the tutorial), opens the pause menu.
  void OnBackKey();
  void OpenPause();
  // The scene that plays says where its way back leads (empty: stage selection), for the pause
  // menu's Back button and its question.
  void SetBackDestination(std::string label, std::string question) {
    backLabel_ = std::move(label);
    backQuestion_ = std::move(question);
  }
  // The pause menu while it is up, or null.
  PauseMenu* Pause() const;
  // A chapter or the tutorial is running and answers the back question.
  bool ScenePlays() const { return OnBackClickEvent.HasListeners(); }
  // Whether a chapter listens for the back question and the corner buttons are up.
  bool InChapter() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void DeclareFields(yl::Fields& f) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;

 private:
  yl::Routine IEInit();
  bool isInitDown_ = false;
  yl::RoutineId initRoutine_ = 0;
  bool shown_ = false;
  std::vector<yl::Subscription> buttonSubs_;
  yl::Ref<PauseMenu> pause_;
  std::string backLabel_, backQuestion_;
};
