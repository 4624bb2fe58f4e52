#pragma once
// Stand-ins for the lab scene that exercises the overlay UI on its own: a boot that readies the
// packages, the sound desk and the UI root without the login flow; a hero that only records
// whether it is held; talkers that record what the dialogue panel tells them.
#include <string>
#include <vector>

#include "engine/driver/Driver.h"
#include "engine/core/Object.h"
#include "game/dialogue/ITalkable.h"

class UILabBoot : public yl::Component {
 public:
  yl::Ref<yl::GameObject> uiRoot;  // holds the UI_Manager
  bool showRoot = true;
  void Start() override;
  void ReadSettings(yl::SettingsReader& r) override;
};

class UILabHero : public yl::Component, public yl::IDriverQueryable {
 public:
  int stops = 0, resumes = 0;
  bool frozen = false;
  void Awake() override;
  void OnDestroy() override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};

class UILabTalker : public yl::Component, public ITalkable, public yl::IDriverQueryable {
 public:
  std::string roleName;
  std::string lastAnim, lastMarker;
  int starts = 0, ends = 0;
  std::vector<std::string> markers;

  const std::string& RoleName() const override { return roleName; }
  void SetRoleName(const std::string& n) override { roleName = n; }
  void AddToDialogSystem() override;
  void OnNewItemTalk(const Role& r, const DialogItem& d) override;
  void OnEndItemTalk(const std::string& eventMsg, int dialogID) override;
  void Start() override { AddToDialogSystem(); }
  void ReadSettings(yl::SettingsReader& r) override;
  bool DriverGet(const std::string& name, std::string& out) const override;
};
