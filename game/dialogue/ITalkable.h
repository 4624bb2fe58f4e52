#pragma once
// One playable dialogue line and the contract of the characters that act it out. Talkers
// register under their name with the dialogue panel; the panel tells each one when its part of a
// line starts and when the line ends (with the end marker the table gives it).
#include <cstdint>
#include <string>
#include <vector>

// One talker's part in a line.
struct Role {
  std::string RoleName;
  std::string AnimaState;
  bool AnimaLoop = false;
  float DelayTime = 0;
  std::string DialogEndEvent;
};

struct DialogItem {
  std::int32_t ID = 0;
  std::int32_t NextID = 0;
  std::string RoleName;
  std::string Content;
  std::vector<Role> roleAnimations;  // 0 to 2, first talker first
};

class ITalkable {
 public:
  virtual ~ITalkable() = default;
  virtual std::string RoleName() const = 0;
  virtual void SetRoleName(const std::string& name) = 0;
  // Registers this talker with the dialogue panel under its name (normally when it starts).
  virtual void AddToDialogSystem() = 0;
  virtual void OnNewItemTalk(const Role& roleAnimaData, const DialogItem& dubbingItem) = 0;
  virtual void OnEndItemTalk(const std::string& eventMsg, int dialogID) = 0;
};
