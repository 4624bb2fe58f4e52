#pragma once
// The hero: a physics body with its puppet that walks left and right on the ground, turns, stops
// at obstacles, falls and lands, can be frozen and released, and walks to a point by script.
#include <array>
#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/driver/Driver.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/chars/CharPanelHooks.h"
#include "game/core/MonoUpdateCenter.h"
#include "game/world/JoyStickManager.h"
#include "game/world/RoleTalkBase.h"

class PlayerCtrl : public RoleTalkBase,
                   public IGameFixedUpdateHandler,
                   public ICharPanelHero,
                   public yl::ICollisionHandler2D,
                   public yl::IDriverQueryable {
 public:
  enum class StateType { idle = 0, run, down, talk, jingya, angry, candle_idle, candle_move };
  static const char* StateName(StateType s);
  // Smallest stick deflection that walks.
  static constexpr float kMoveDeadZone = 0.34f;
  static constexpr float kFallSpeed = -1.5f;

  yl::Event<yl::GameObject*> OnUnderFootChangeUpdateEvent;
  yl::Event<const std::string&> OnPlayerDubbingEndEvent;

  // Scene settings.
  float moveSpeed = 3.4f;
  float checkGroundDis = 0.08f;
  float checkObstacleDis = 0.5f;
  yl::Ref<yl::Collider2D> collider2d;
  yl::Ref<yl::Rigidbody2D> rigidbody2d;
  yl::Ref<yl::AudioSource> audioSource;
  std::shared_ptr<yl::AudioClip> run, walk_cancle, downclip;
  // Where the stick value comes from: a set source first, else the scene's joystick driver, else
  // the input layer's axis.
  std::string horizontalAxis = "Horizontal";
  std::function<float()> joyStickH;
  yl::Ref<JoyStickManager> joyStickMgr;
  yl::Ref<JoyStick> joyStick;

  // Running state.
  float baseMoveSpeed = 3.4f;
  bool IsForward = true;
  bool IsGround = false;
  bool IsObstacle = false;
  bool IsCanMove = true;
  bool IsForceMove = false;
  bool IsPlayerDown = false;
  yl::TweenPtr twAudiosource;
  std::array<float, 3> baseData{0, 0, 0};
  int landCount = 0;  // landing sounds played, for the driver

  bool IsGetCandel() const { return isGetCandel_; }
  void SetIsGetCandel(bool v);
  bool IsMove() const { return isMove_; }
  void SetIsMove(bool v);
  bool IsIgnoreObstacle() const { return isIgnoreObstacle_; }
  void SetIsIgnoreObstacle(bool v);

  void ForceStop() override;
  void ResumeMove() override { IsCanMove = true; }
  void SetSpeed(float s) { moveSpeed = s; }
  void SetFlipX(bool isForward);
  void ForceMoveToPos(yl::Vec2 target, bool onlyMoveX, std::function<void()> callback = nullptr);
  void IgnoreTimeScale();
  void Fade(bool isShow, float duration, float delay, std::function<void()> callback = nullptr);
  void SetSkelAnimation(const std::string& name, bool loop, std::function<void()> callback = nullptr) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;

  // The stick's horizontal deflection this step.
  float ReadH() const;
  void OnFixedUpdate(float dt) override;
  void OnCollisionEnter2D(const yl::Collision2D& c) override;
  void OnCollisionExit2D(const yl::Collision2D& c) override;

  void ReadSettings(yl::SettingsReader& r) override;
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  bool DriverGet(const std::string& name, std::string& out) const override;

 protected:
  void OnStart() override;
  void OnDestroyed() override;

 private:
  yl::Subscription hideStickSub_;
  yl::Routine ForceMove(yl::Vec2 target, std::function<void()> callback);
  bool isGetCandel_ = false, isMove_ = false, isIgnoreObstacle_ = false;
  yl::RoutineId forceMoveId_ = 0;
};
