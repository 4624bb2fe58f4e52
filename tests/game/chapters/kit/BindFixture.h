#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/BindableEvent.h"
#include "engine/core/Registry.h"
#include "tests/game/core/GameFixture.h"

// Bound lists read straight from text, their targets named by the objects' ids in a loaded scene.
class BindTest : public GameTest {
 protected:
  // Reads `steps` (a JSON list) into `ev`, resolving ids against the loaded objects.
  void Bind(yl::BindableEvent& ev, const std::string& steps) {
    yl::LoadContext ctx;
    ctx.source = "steps.json";
    for (auto* go : yl::World::Get().FindObjectsOfType<yl::Transform>(true))
      if (!go->gameObject()->sourceId().empty()) ctx.ids[go->gameObject()->sourceId()] = go->gameObject();
    nlohmann::json j = {{"steps", nlohmann::json::parse(steps)}};
    yl::SettingsReader r(j, ctx);
    ev.Read(r, "steps");
  }
  LogCapture log;
};
