#pragma once
// A chapter's named flags and counters, and gates that act when a condition over them comes true.
// The store is a scene service: it lives and dies with the chapter scene, so a restart clears it.
// Every name holds a whole number (a flag is 0 or 1; a name never set reads 0).
//   {"type": "ChapterStore", "initial": {"suns": 2}}
//   {"type": "ChapterGate", "condition": "held >= 3", "once": true, "onTrue": [...], "onFalse": [...]}
// Steps of scene-wired lists that need no target:
//   {"set": "bridgeFallen"} {"set": "suns", "to": 2} {"clear": "suns"} {"add": "held", "by": -1}
//   {"test": "held >= 3 && !done"}  (the rest of the list runs only when it holds)
//   {"once": "stoneShattered"}      (the rest runs only the first time; it sets the flag)
// Conditions: terms `name` (not 0), `!name` (0), `name OP number` with OP one of == != >= <= > <,
// joined by && and || (&& binds first).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BindableEvent.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/driver/Driver.h"
#include "game/core/MonoSingleton.h"

namespace kit {

class StoreCondition {
 public:
  // An empty error means it parsed.
  static StoreCondition Parse(const std::string& text, std::string& error);
  bool Eval(const std::function<int(const std::string&)>& get) const;
  bool Empty() const { return any_.empty(); }
  // Every name it reads.
  std::vector<std::string> Names() const;

 private:
  struct Term {
    std::string name;
    std::string op;  // "" : not 0; "!" : 0; else a comparison with `value`
    int value = 0;
  };
  std::vector<std::vector<Term>> any_;  // any of these groups, each all of its terms
};

}  // namespace kit

// A scene service (the rig's SceneUniversalMgr object carries one): a chapter without it is a
// content fault that Ins() reports.
class ChapterStore : public MonoSingleton<ChapterStore>, public yl::IDriverQueryable {
 public:
  static constexpr bool kSceneService = true;
  // A name's new value.
  yl::Event<const std::string&, int> OnChanged;
  std::map<std::string, int> initial;

  int Get(const std::string& name) const;
  void Set(const std::string& name, int value = 1);
  void Clear(const std::string& name) { Set(name, 0); }
  int Add(const std::string& name, int by = 1);
  bool Test(const std::string& condition) const;
  // True the first time for a name (and sets it), false once it is set.
  bool Once(const std::string& name);
  void Reset();
  const std::map<std::string, int>& Values() const { return values_; }

  void Awake() override;
  void ReadSettings(yl::SettingsReader& r) override;
  // "Set" [name, value?], "Clear" [name], "Add" [name, by?], "Test" [condition] and "Once" [name]
  // (both stop the rest of a bound list when they fail), "Reset".
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override;
  // Any name that has been set; "values" lists them all as name=value.
  bool DriverGet(const std::string& name, std::string& out) const override;

 private:
  std::map<std::string, int> values_;
};

class ChapterGate : public yl::Component {
 public:
  std::string condition;
  bool once = true;
  yl::BindableEvent onTrue, onFalse;
  // Code listeners of the same moments.
  yl::Event<> OnOpenEvent, OnCloseEvent;
  int openCount = 0;

  bool IsOpen() const { return open_; }

  void DeclareFields(yl::Fields& f) override;
  void Start() override;

 private:
  void Check();
  kit::StoreCondition cond_;
  yl::Ref<ChapterStore> store_;
  yl::Subscription sub_;
  bool open_ = false;
};
