/*
 * Keeps a shared directory of talkers by role name, and runs the animation states of one talker.
 * OnStart registers the name, finds the puppet and listens for finished animations. Dialogue lines
 * enter through OnNewItemTalk and reach the puppet through SetSkelAnimation, which records
 * currentState and queues callbacks. State_Complete, or OnEndItemTalk after a talking animation,
 * then leads back to baseState.
 */
#include "game/world/RoleTalkBase.h"

#include <regex>

#include "engine/core/Registry.h"
#include "game/core/LLog.h"

YL_REGISTER_COMPONENT(RoleTalkBase);

// ---- TalkerDirectory ----

std::map<std::string, TalkerDirectory::Entry>& TalkerDirectory::Dict() {
  static std::map<std::string, Entry> d;
  return d;
}

bool TalkerDirectory::AddTalker(const std::string& talkName, ITalkable* talkable) {
  if (talkName.empty() || !talkable) {
    LLog::LogError("[Dialog]: 对话角色名字为空, 无法注册");
    return false;
  }
  auto& d = Dict();
  // A live talker keeps its name against newcomers, while a dead entry is overwritten, so a name
  // can be used again.
  if (auto it = d.find(talkName); it != d.end() && !it->second.Dead()) {
    LLog::LogError("[Dialog]: 已经存在相同名字的对话角色-->>" + talkName);
    return false;
  }
  Entry e;
  e.talker = talkable;
  // The entry holds a bare pointer, so an engine object also hands over its life handle, by which
  // a destroyed talker can be told apart.
  if (auto* obj = dynamic_cast<yl::Object*>(talkable)) {
    e.life = obj->Life();
    e.tracked = true;
  }
  d[talkName] = e;
  return true;
}

void TalkerDirectory::RemoveTalker(const std::string& talkName) { Dict().erase(talkName); }

ITalkable* TalkerDirectory::FindTalker(const std::string& talkName) {
  auto& d = Dict();
  auto it = d.find(talkName);
  if (it == d.end()) return nullptr;
  // Dead entries are dropped when someone looks them up, not when the talker goes.
  if (it->second.Dead()) {
    d.erase(it);
    return nullptr;
  }
  return it->second.talker;
}

void TalkerDirectory::Clear() { Dict().clear(); }

// ---- RoleTalkBase ----

namespace {
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

void RoleTalkBase::ReadSettings(yl::SettingsReader& r) {
  r.Read("rolename", rolename);
  r.Read("skelTrackLayer", skelTrackLayer);
  r.Read("useCustomAnimas", useCustomAnimas);
  r.Read("animaNames", animaNames);
  r.ReadRef("skelAnimation", skelAnimation);
}

// The name is read at this moment; SetRoleName does not move an entry made earlier. A refused name
// is only logged.
void RoleTalkBase::AddToDialogSystem() { TalkerDirectory::AddTalker(rolename, this); }

void RoleTalkBase::OnStart() {
  AddToDialogSystem();
  if (!skelAnimation) skelAnimation = GetComponent<yl::SkeletonAnimation>();
  ListenCompletion();
  if (useCustomAnimas) RegisterFSM(animaNames, true);
}

void RoleTalkBase::ListenCompletion() {
  auto* sk = skelAnimation.Get();
  // The subscription check keeps a second call from running State_Complete twice for each
  // completion.
  if (!sk || !sk->state() || completeSub_) return;
  yl::Ref<RoleTalkBase> self(this);
  completeSub_ = sk->state()->complete.Listen([self](yl::TrackEntry& e) {
    if (auto* s = self.Get()) s->State_Complete(e);
  });
}

void RoleTalkBase::StopListening() {
  completeSub_.Reset();
}

void RoleTalkBase::RegisterFSM(const std::vector<std::string>& names, bool loop) {
  for (auto& n : names) {
    // Only the first name put into an empty list becomes the base, so a second call adds states
    // without changing it.
    if (list_State.empty()) baseState = n;
    list_State.push_back(n);
  }
  auto* sk = skelAnimation.Get();
  if (!sk || !sk->valid()) return;
  // Before the first state is set, the track is emptied and baseState is not played. currentState
  // stays blank, so a later request for the base state passes the guard in SetSkelAnimation.
  if (Blank(currentState)) sk->state()->SetEmptyAnimation(0, 0);
  else if (!baseState.empty()) sk->SetAnimation(skelTrackLayer, baseState, loop);
}

void RoleTalkBase::UnRegisterFSM(const std::string& name, bool loop) {
  baseState.clear();
  currentState.clear();
  list_State.clear();
  StopListening();
  if (auto* sk = skelAnimation.Get(); sk && sk->valid()) sk->SetAnimation(skelTrackLayer, name, loop);
}

void RoleTalkBase::SetSkelAnimation(const std::string& name, bool loop, std::function<void()> callback) {
  // Asking for the current state does not restart it, and its callback is dropped, not queued.
  if (name == currentState) return;
  // Recorded even without a puppet, so the state logic works on.
  currentState = name;
  auto* sk = skelAnimation.Get();
  if (Blank(name)) {
    if (sk && sk->valid()) sk->state()->SetEmptyAnimation(0, 0.3f);
    return;
  }
  if (callback) list_SkelNoLoopAction.push_back(std::move(callback));
  // An animation the puppet lacks only logs; the talker goes on.
  if (sk && sk->valid()) sk->SetAnimation(skelTrackLayer, name, loop);
}

void RoleTalkBase::State_Complete(yl::TrackEntry& entry) {
  // Looping animations report completion at each round, so only one-shots lead back to the base.
  if (entry.loop) return;
  // Done before the callbacks, so an animation started by one of them is not replaced by the base.
  SetSkelAnimation(baseState, true);
  // Callbacks queued while these run belong to this completion too.
  for (size_t i = 0; i < list_SkelNoLoopAction.size(); ++i) {
    // Copied because the callback may queue another, and the growing vector would move the
    // function while it runs.
    auto cb = list_SkelNoLoopAction[i];
    if (cb) cb();
  }
  list_SkelNoLoopAction.clear();
}

void RoleTalkBase::SetNewBaseState(const std::string& name) { baseState = name; }

bool RoleTalkBase::CheckHaveState(const std::string& name) const {
  for (auto& s : list_State)
    if (s == name) return true;
  return false;
}

void RoleTalkBase::OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) {
  isTalking = true;
  currentRoleAnima = role;
  if (!role.RoleName.empty()) SetSkelAnimation(role.AnimaState, role.AnimaLoop);
  OnNewItemTalkEvent.Invoke(role, item);
}

void RoleTalkBase::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  static const std::regex talkEnd("talk$", std::regex::icase);
  // Matches at the end in either case: "talk" and "angry_Talk" go back to the base, "talk_idle"
  // keeps playing.
  if (std::regex_search(currentState, talkEnd)) SetSkelAnimation(baseState, true);
  // Cleared before the event, so a listener that starts the next line leaves isTalking set.
  isTalking = false;
  OnEndItemTalkEvent.Invoke(eventMsg, dialogId);
}

void RoleTalkBase::OnDestroyed() {
  OnEndItemTalkEvent.Clear();
  OnNewItemTalkEvent.Clear();
  StopListening();
}
