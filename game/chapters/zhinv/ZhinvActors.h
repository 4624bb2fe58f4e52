#pragma once
// The weaver girl: a talker who idles at her loom; her line ending in "TipColor" calls up the
// colour bubbles.
#include <string>

#include "engine/core/Event.h"
#include "game/world/RoleTalkBase.h"

class Npc_zhinv : public RoleTalkBase {
 public:
  static constexpr const char* kTipColor = "TipColor";
  yl::Event<> OnTipColorEvent;
  std::vector<std::string> StateType{"idle", "talk"};

  void OnEndItemTalk(const std::string& eventMsg, int dialogId) override;

 protected:
  void OnStart() override;
};
