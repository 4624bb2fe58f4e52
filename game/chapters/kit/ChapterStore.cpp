/*
 * Keeps named whole numbers for a chapter and runs logic from them. Condition text is parsed into
 * groups of terms and evaluated through a lookup callback, so the parser knows nothing of the
 * store. Scene-wired steps and InvokeAction both end in the same store methods, and a failed test
 * stops the action list that is running. Set announces real changes through OnChanged; gates
 * listen to it, evaluate their condition again and act only when the result flips. Reset replaces
 * the whole map and sends its own announcements.
 */
#include "game/chapters/kit/ChapterStore.h"

#include <cctype>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"

YL_REGISTER_COMPONENT(ChapterStore);
YL_REGISTER_COMPONENT(ChapterGate);

namespace kit {

namespace {
bool IsOpChar(char c) { return c == '!' || c == '<' || c == '>' || c == '=' || c == '&' || c == '|'; }
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits text by character class, so spaces are optional: "held>=3&&!done" gives held, >=, 3, &&,
// ! and done. The only error raised here is for text without tokens; misplaced or odd operators
// are left for Parse to reject.
std::vector<std::string> Tokens(const std::string& s, std::string& error) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    if (IsSpace(s[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    if (IsOpChar(s[i])) {
      // "!" stands alone (it may precede a name); the others pair up.
      if (s[i] == '!' && (i + 1 >= s.size() || s[i + 1] != '=')) j = i + 1;
      else if (i + 1 < s.size() && (s[i + 1] == '=' || (s[i] == s[i + 1] && (s[i] == '&' || s[i] == '|')))) j = i + 2;
      else j = i + 1;
    } else {
      while (j < s.size() && !IsSpace(s[j]) && !IsOpChar(s[j])) ++j;
    }
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  if (out.empty()) error = "empty condition";
  return out;
}

bool IsComparison(const std::string& t) {
  return t == "==" || t == "!=" || t == ">=" || t == "<=" || t == ">" || t == "<";
}
bool IsName(const std::string& t) { return !t.empty() && !IsOpChar(t[0]); }
}  // namespace

// Builds an "or" of "and" groups: "a && b || c" becomes {a, b} and {c}. Each && adds to the last
// group and each || opens a new one, which is what makes && bind first. There are no parentheses.
StoreCondition StoreCondition::Parse(const std::string& text, std::string& error) {
  StoreCondition c;
  error.clear();
  auto toks = Tokens(text, error);
  if (!error.empty()) return c;
  c.any_.emplace_back();
  size_t i = 0;
  // Clearing the groups makes a failed condition Empty, and Eval returns false for it, so a
  // half-parsed condition can't hold.
  auto fail = [&](const std::string& why) {
    error = "\"" + text + "\": " + why;
    c.any_.clear();
    return c;
  };
  while (true) {
    Term t;
    if (i < toks.size() && toks[i] == "!") {
      t.op = "!";
      ++i;
    }
    if (i >= toks.size() || !IsName(toks[i])) return fail("a name is missing");
    t.name = toks[i++];
    // A term that began with "!" takes no comparison: "!held >= 3" fails at ">=", where && or ||
    // was expected.
    if (t.op.empty() && i < toks.size() && IsComparison(toks[i])) {
      t.op = toks[i++];
      if (i >= toks.size()) return fail("a number is missing after " + t.op);
      const std::string& n = toks[i++];
      // The whole token must be consumed, so "3x" is refused, as is a number too large for int. A
      // leading minus is accepted, a leading plus is not.
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), t.value);
      if (ec != std::errc() || p != n.data() + n.size()) return fail("\"" + n + "\" is not a whole number");
    }
    c.any_.back().push_back(t);
    if (i >= toks.size()) break;
    if (toks[i] == "&&") {
      ++i;
    } else if (toks[i] == "||") {
      ++i;
      c.any_.emplace_back();
    } else {
      return fail("\"" + toks[i] + "\" where && or || was expected");
    }
  }
  return c;
}

// Stops at the first group whose terms all hold, and leaves a group at its first failing term.
// With no groups the answer is false.
bool StoreCondition::Eval(const std::function<int(const std::string&)>& get) const {
  for (auto& group : any_) {
    bool all = true;
    for (auto& t : group) {
      int v = get(t.name);
      bool ok = t.op.empty()  ? v != 0
                : t.op == "!"  ? v == 0
                : t.op == "==" ? v == t.value
                : t.op == "!=" ? v != t.value
                : t.op == ">=" ? v >= t.value
                : t.op == "<=" ? v <= t.value
                : t.op == ">"  ? v > t.value
                               : v < t.value;
      if (!ok) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

std::vector<std::string> StoreCondition::Names() const {
  std::vector<std::string> out;
  for (auto& g : any_)
    for (auto& t : g) out.push_back(t.name);
  return out;
}

namespace {

// Falls back to def when the argument is missing, does not start with a number or overflows.
// Unlike Parse it accepts trailing text: "3x" reads as 3.
int Int(const std::vector<std::string>& args, size_t i, int def) {
  if (i >= args.size()) return def;
  int v = def;
  auto [p, ec] = std::from_chars(args[i].data(), args[i].data() + args[i].size(), v);
  return ec == std::errc() ? v : def;
}

// Returns the error text, or an empty string when the step is well formed. The std::string on one
// side of each key comparison makes it compare text and not pointers.
std::string NameCheck(const char* key, const nlohmann::json& step) {
  if (!step[key].is_string() || step[key].get<std::string>().empty()) return std::string(key) + " takes a name";
  // "set" takes a value, "add" an amount; nothing else belongs on these steps.
  std::string extra = key == std::string("set") ? "to" : key == std::string("add") ? "by" : "";
  for (auto& [k, _] : step.items())
    if (k != key && k != "when" && k != extra) return "unknown key \"" + k + "\"";
  for (const char* k : {"to", "by"})
    if (step.contains(k) && !step[k].is_number_integer()) return std::string(k) + " takes a whole number";
  return {};
}

// Outside a running action list there is no current flow, and a failed condition then has no
// effect.
void StopUnless(bool holds) {
  if (!holds)
    if (auto* f = yl::ActionFlow::Current()) f->Stop();
}

// A step that names one store entry: {"<key>": name, ...}.
void RegisterNamed(const char* key, std::function<void(ChapterStore&, const std::string&, const nlohmann::json&)> run) {
  // The lambdas outlive this call, so they capture an owned copy of the key.
  std::string k = key;
  yl::BindableEvent::RegisterKind(
      k, {false, [k](const nlohmann::json& j) { return NameCheck(k.c_str(), j); },
          [k, run](yl::GameObject*, const yl::BoundAction& s, const std::vector<std::string>&) {
            // Without a store even a plain "set" stops the rest of its list.
            ChapterStore* st = ChapterStore::Ins();
            if (!st) return StopUnless(false);
            run(*st, s.params[k].get<std::string>(), s.params);
          }});
}

// The initialiser is run for its side effect of registering the step kinds during static
// initialisation.
const bool kRegistered = [] {
  using J = nlohmann::json;
  RegisterNamed("set", [](ChapterStore& st, const std::string& n, const J& j) { st.Set(n, j.value("to", 1)); });
  RegisterNamed("clear", [](ChapterStore& st, const std::string& n, const J&) { st.Clear(n); });
  RegisterNamed("add", [](ChapterStore& st, const std::string& n, const J& j) { st.Add(n, j.value("by", 1)); });
  RegisterNamed("once", [](ChapterStore& st, const std::string& n, const J&) { StopUnless(st.Once(n)); });
  yl::BindableEvent::RegisterKind(
      "test", {false,
               [](const J& j) -> std::string {
                 if (!j["test"].is_string()) return "test takes a condition";
                 for (auto& [k, _] : j.items())
                   if (k != "test" && k != "when") return "unknown key \"" + k + "\"";
                 // Parsing here only surfaces a bad condition when the step is checked. The result
                 // is dropped, and Test parses the text again on each run.
                 std::string err;
                 StoreCondition::Parse(j["test"].get<std::string>(), err);
                 return err;
               },
               [](yl::GameObject*, const yl::BoundAction& s, const std::vector<std::string>&) {
                 auto* st = ChapterStore::Ins();
                 StopUnless(st && st->Test(s.params["test"].get<std::string>()));
               }});
  return true;
}();

}  // namespace

}  // namespace kit

int ChapterStore::Get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? 0 : it->second;
}

void ChapterStore::Set(const std::string& name, int value) {
  auto it = values_.find(name);
  // Writing the value already held is silent, which spares the gates a check. A name not yet
  // stored is still added and announced, even with 0.
  if (it != values_.end() && it->second == value) return;
  values_[name] = value;
  // The value is stored first, so listeners that call Get see the new one.
  OnChanged.Invoke(name, value);
}

int ChapterStore::Add(const std::string& name, int by) {
  // An unset name counts from 0, and nothing clamps the result: adding -1 to it stores -1.
  int v = Get(name) + by;
  Set(name, v);
  return v;
}

bool ChapterStore::Test(const std::string& condition) const {
  std::string err;
  auto c = kit::StoreCondition::Parse(condition, err);
  if (!err.empty()) {
    yl::LogError("ChapterStore: {}", err);
    return false;
  }
  return c.Eval([this](const std::string& n) { return Get(n); });
}

bool ChapterStore::Once(const std::string& name) {
  // Any non-zero value counts as used, whoever set it; Clear makes the name available again.
  if (Get(name) != 0) return false;
  Set(name, 1);
  return true;
}

void ChapterStore::Reset() {
  // The new map is in place before the first announcement, so gates never see a half-reset store.
  // With initial suns = 2 and current suns = 0, held = 3, listeners hear held 0 and suns 2. The
  // second loop covers initial names that the old map lacked.
  auto old = values_;
  values_ = initial;
  for (auto& [k, v] : old)
    if (Get(k) != v) OnChanged.Invoke(k, Get(k));
  for (auto& [k, v] : values_)
    if (!old.contains(k) && v != 0) OnChanged.Invoke(k, v);
}

// Fills the store without raising OnChanged; the settings must have been read into initial by
// then.
void ChapterStore::Awake() { values_ = initial; }

void ChapterStore::ReadSettings(yl::SettingsReader& r) {
  MonoSingleton::ReadSettings(r);
  if (!r.Has("initial")) return;
  const auto& j = r.Raw("initial");
  if (!j.is_object()) {
    r.Error("initial", "maps names to whole numbers");
    return;
  }
  for (auto& [k, v] : j.items()) {
    if (v.is_boolean()) initial[k] = v.get<bool>() ? 1 : 0;
    else if (v.is_number_integer()) initial[k] = v.get<int>();
    else r.Error("initial", k + " is not a whole number");
  }
}

bool ChapterStore::InvokeAction(const std::string& action, const std::vector<std::string>& args) {
  auto stopUnless = [](bool holds) {
    if (!holds)
      if (auto* f = yl::ActionFlow::Current()) f->Stop();
  };
  // Reset takes no name, so it is handled before the check for missing arguments.
  if (action == "Reset") {
    Reset();
    return true;
  }
  if (args.empty()) return false;
  if (action == "Set") Set(args[0], kit::Int(args, 1, 1));
  else if (action == "Clear") Clear(args[0]);
  else if (action == "Add") Add(args[0], kit::Int(args, 1, 1));
  else if (action == "Test") stopUnless(Test(args[0]));
  else if (action == "Once") stopUnless(Once(args[0]));
  else return false;
  // True means the action was recognised. A Test or Once that fails also returns true and shows
  // its result only by stopping the list.
  return true;
}

bool ChapterStore::DriverGet(const std::string& name, std::string& out) const {
  // Lists entries in name order, such as "held=3,suns=2". A stored entry called "values" can't be
  // read by its own name here.
  if (name == "values") {
    out.clear();
    for (auto& [k, v] : values_) out += (out.empty() ? "" : ",") + k + "=" + std::to_string(v);
    return true;
  }
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  out = std::to_string(it->second);
  return true;
}

void ChapterGate::DeclareFields(yl::Fields& f) {
  f.Custom("condition",
           [this](const yl::SettingsReader& r, const char* key) {
             r.Read(key, condition);
             std::string err;
             cond_ = kit::StoreCondition::Parse(condition, err);
             if (!err.empty()) r.Error(key, err);
           })
      .Value("once", once)
      .Custom("onTrue", [this](const yl::SettingsReader& r, const char* key) { onTrue.Read(r, key); })
      .Custom("onFalse", [this](const yl::SettingsReader& r, const char* key) { onFalse.Read(r, key); })
      .State("condition", condition)
      .State("open", open_)
      .State("openCount", openCount);
}

void ChapterGate::Start() {
  // A missing or unparsable condition leaves the gate without a subscription, so it stays closed
  // for good.
  if (cond_.Empty()) return;
  store_ = yl::Ref<ChapterStore>(ChapterStore::Ins());
  ChapterStore* s = store_.Get();
  if (!s) return;
  // Already true when the chapter starts: it has not come true, so it waits to close first.
  open_ = cond_.Eval([s](const std::string& n) { return s->Get(n); });
  // The listener holds a reference it can test, so a change announced after the gate is gone does
  // nothing.
  yl::Ref<ChapterGate> self(this);
  sub_ = s->OnChanged.Listen([self](const std::string&, int) {
    if (self) self->Check();
  });
}

void ChapterGate::Check() {
  ChapterStore* s = store_.Get();
  if (!s) return;
  bool now = cond_.Eval([s](const std::string& n) { return s->Get(n); });
  // Only flips matter: for "held >= 3", going from 2 to 3 opens the gate and from 3 to 4 does
  // nothing.
  if (now == open_) return;
  open_ = now;
  if (now) {
    ++openCount;
    // Unsubscribing before the handlers run keeps a handler that changes the store from
    // re-entering Check. After this opening no close is reported either, though a gate that
    // started open has already reported its first close.
    if (once) sub_.Reset();
    OnOpenEvent.Invoke();
    onTrue.InvokeWith({});
  } else {
    OnCloseEvent.Invoke();
    onFalse.InvokeWith({});
  }
}
