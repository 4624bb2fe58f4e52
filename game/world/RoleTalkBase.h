#pragma once
// Base of every character that speaks in dialogues: joins the talker directory under its role
// name, plays the animation each line asks for, goes back to its base state after a talking
// animation, and keeps named animation states with callbacks for the end of one-shots.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/world/ITalkable.h"

class RoleTalkBase : public yl::Component, public ITalkable {
 public:
  yl::Event<const std::string&, int> OnEndItemTalkEvent;
  yl::Event<const DialogItem::Role&, const DialogItem&> OnNewItemTalkEvent;

  // Scene settings.
  std::string rolename;
  int skelTrackLayer = 0;
  bool useCustomAnimas = false;
  std::vector<std::string> animaNames;
  yl::Ref<yl::SkeletonAnimation> skelAnimation;

  // Running state.
  DialogItem::Role currentRoleAnima;
  std::vector<std::string> list_State;
  std::vector<std::function<void()>> list_SkelNoLoopAction;
  std::string baseState;
  std::string currentState;
  bool isTalking = false;

  const std::string& RoleName() const override { return rolename; }
  void SetRoleName(const std::string& name) override { rolename = name; }
  void AddToDialogSystem() override;

  virtual void RegisterFSM(const std::vector<std::string>& names, bool loop);
  virtual void UnRegisterFSM(const std::string& name, bool loop);
  virtual void SetSkelAnimation(const std::string& name, bool loop, std::function<void()> callback = nullptr);
  virtual void State_Complete(yl::TrackEntry& entry);
  void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;

  void SetNewBaseState(const std::string& name);
  bool CheckHaveState(const std::string& name) const;

  void ReadSettings(yl::SettingsReader& r) override;
  void Start() override { OnStart(); }
  void OnDestroy() override { OnDestroyed(); }

 protected:
  // Subclasses extend these and call the base version.
  virtual void OnStart();
  virtual void OnDestroyed();
  void ListenCompletion();
  void StopListening();

 private:
  yl::Subscription completeSub_;
};
