#pragma once
// Speakers of dialogue lines. The dialogue player finds each talker by its role name and tells it
// when one of its lines begins and ends; the line records below are what it hands over.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

// One dialogue line as the player plays it (the talkers' part of it).
struct DialogItem {
  // One talker's part in a line.
  struct Role {
    std::string RoleName;
    std::string AnimaState;
    bool AnimaLoop = false;
    float DelayTime = 0;
    std::string DialogEndEvent;
  };
  int ID = 0;
  int NextID = 0;
  std::string RoleName;
  std::string Content;
  std::vector<Role> roleAnimations;
};

class ITalkable {
 public:
  virtual ~ITalkable() = default;
  virtual const std::string& RoleName() const = 0;
  virtual void SetRoleName(const std::string& name) = 0;
  virtual void AddToDialogSystem() = 0;
  virtual void OnNewItemTalk(const DialogItem::Role& role, const DialogItem& item) = 0;
  virtual void OnEndItemTalk(const std::string& eventMsg, int dialogId) = 0;
};

// Talkers by role name, filled as talkers start; the dialogue player reads it. A second talker
// under a name already taken (or under an empty name) is refused and logged. A talker whose object
// was destroyed is not found any more (its name may then be taken again).
class TalkerDirectory {
 public:
  static bool AddTalker(const std::string& talkName, ITalkable* talkable);
  static void RemoveTalker(const std::string& talkName);
  static ITalkable* FindTalker(const std::string& talkName);
  // A chapter's exit forgets its talkers.
  static void Clear();

 private:
  struct Entry {
    ITalkable* talker = nullptr;
    std::weak_ptr<yl::LifeToken> life;
    bool tracked = false;
    bool Dead() const { return tracked && life.expired(); }
  };
  static std::map<std::string, Entry>& Dict();
};
