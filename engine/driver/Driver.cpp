/*
 * Runs a text script against the game, one command after another, by injecting input and checking
 * what the world and the log show. Load expands the text through Parser into Line records. Make
 * turns a Line into an Action, first to check it and again when its turn comes. BeginFrame ticks
 * the current Action until it is done, then goes on to the next. The log book collects lines,
 * clips and errors while the script runs, and its report can fail the run at the end.
 */
#include "engine/driver/Driver.h"

#include "engine/audio/AudioSystem.h"

#include "engine/core/Registry.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keyboard.h>

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>
#include <iostream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace yl {

namespace {

// Says what is wrong with a line but not where. SplitLines and Parser::Block catch it and put the
// file and line number in front.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Cuts a line into words at white space. A # starts a comment only where a word would begin, so
// a#b stays one word. Inside quotes a backslash takes the next character as it is, and a pair of
// quotes with nothing between gives an empty word.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        w += line[i++];
      }
      if (i >= line.size()) throw ParseError("unclosed quote");
      ++i;
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

// Leaves v alone unless s is a number: callers pass their default and go on to read options.
bool ParseFloat(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  float x = std::strtof(s.c_str(), &end);
  if (!end || *end != 0 || !std::isfinite(x)) return false;
  v = x;
  return true;
}

// The strict form of ParseFloat, for words that have to be numbers. The text in what names the
// value in the error message.
float Num(const std::string& s, const char* what) {
  float v = 0;
  if (!ParseFloat(s, v)) throw ParseError(std::string(what) + " must be a number, not \"" + s + "\"");
  return v;
}

// One word that is not a number makes the whole result empty, which is how Matches knows to
// compare as text instead.
std::vector<float> Numbers(const std::string& s) {
  std::vector<float> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) {
    float v;
    if (!ParseFloat(w, v)) return {};
    out.push_back(v);
  }
  return out;
}

// The parts are joined by single spaces so that Numbers can split them again when a condition
// compares the text with a wanted value.
std::string Fmt(Vec3 v) { return fmt::format("{:g} {:g} {:g}", v.x, v.y, v.z); }
std::string Fmt(Vec2 v) { return fmt::format("{:g} {:g}", v.x, v.y); }
std::string Fmt(Rect r) { return fmt::format("{:g} {:g} {:g} {:g}", r.x, r.y, r.w, r.h); }
std::string Fmt(Color c) { return fmt::format("{:g} {:g} {:g} {:g}", c.r, c.g, c.b, c.a); }

// The value seen equals the one wanted: numbers within the tolerance, else the same text.
bool Matches(const std::string& got, const std::string& want, float tol) {
  // With a tolerance of 0.01, "3.004" matches "3" because they differ by 0.004. "1 2" against "1 2
  // 3" has unequal counts, so it falls through to the text comparison and fails.
  auto a = Numbers(got), b = Numbers(want);
  if (!a.empty() && a.size() == b.size()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i] - b[i]) > tol) return false;
    return true;
  }
  return got == want;
}

// A point on screen or an object whose screen position is taken when the step runs.
struct Target {
  bool point = false;
  Vec2 p;
  std::string path;
  Vec2 offset;  // screen pixels added to the object's position (y down)
};

// Reads a target at words[i] (two numbers or a path, then maybe "offset DX DY"), advancing i.
Target ReadTarget(const std::vector<std::string>& w, size_t& i) {
  if (i >= w.size()) throw ParseError("a target is missing (X Y or an object path)");
  Target t;
  float x;
  // The first word decides the form. If it reads as a number the target is a point, so an object
  // whose bare name is a number has to be given by a path with a slash.
  if (ParseFloat(w[i], x)) {
    if (i + 1 >= w.size()) throw ParseError("a point needs X and Y");
    t.point = true;
    t.p = {x, Num(w[i + 1], "Y")};
    i += 2;
  } else {
    t.path = w[i++];
  }
  if (i < w.size() && w[i] == "offset") {
    float dx = 0, dy = 0;
    // The word offset needs two numbers after it; with fewer words left the line is refused rather
    // than read past its end.
    if (i + 2 >= w.size() || !ParseFloat(w[i + 1], dx) || !ParseFloat(w[i + 2], dy))
      throw ParseError("offset needs DX and DY (screen pixels, y down)");
    t.offset = {dx, dy};
    i += 3;
  }
  return t;
}

// Options after the fixed words: "finger N", "steps N", "timeout S", "tolerance T".
struct Options {
  int finger = -1;
  int steps = 10;
  float timeout = 10;
  float tolerance = 0.01f;
};
// Reads name and value pairs up to the end of the line, so a stray word there is an error. The
// finger passed in is the default that the line can override, and -1 stands for the mouse.
Options ReadOptions(const std::vector<std::string>& w, size_t i, int finger = -1) {
  Options o;
  o.finger = finger;
  while (i < w.size()) {
    const std::string& k = w[i];
    if (i + 1 >= w.size()) throw ParseError("\"" + k + "\" needs a value");
    float v = Num(w[i + 1], k.c_str());
    if (k == "finger") {
      if (v < 0 || v > 9) throw ParseError("finger is 0 to 9");
      o.finger = int(v);
    } else if (k == "steps") {
      if (v < 1 || v > 1000) throw ParseError("steps is 1 to 1000");
      o.steps = int(v);
    } else if (k == "timeout") {
      if (v <= 0) throw ParseError("timeout must be positive");
      o.timeout = v;
    } else if (k == "tolerance") {
      o.tolerance = std::fabs(v);
    } else {
      throw ParseError("unknown option \"" + k + "\"");
    }
    i += 2;
  }
  return o;
}

// Throws instead of returning null, so a step that injects input without an input system fails the
// script with a readable reason.
InputSystem& In() {
  InputSystem* in = InputSystem::Instance();
  if (!in) throw std::runtime_error("there is no input system");
  return *in;
}

// The registered type name, else the class name without its namespaces.
std::string TypeLabel(const Component* c) {
  if (!c->TypeName().empty()) return c->TypeName();
  int status = 0;
  const char* raw = typeid(*c).name();
  char* dem = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string n = status == 0 && dem ? dem : raw;
  // __cxa_demangle returns memory from malloc, so it is released with free, which also accepts the
  // null of a failed call. By then the name has been copied into n.
  std::free(dem);
  // Cuts after the last "::", so yl::AxisMover becomes AxisMover.
  if (auto p = n.rfind("::"); p != std::string::npos) n = n.substr(p + 2);
  return n;
}

constexpr int64_t kFingerBase = 7000;  // injected finger ids, apart from real ones

// Commands and variables the game adds; filled before scripts load (static initialisers, main).
std::map<std::string, DriverCommand>& Commands() {
  // A static inside the function is built on first use, so static initialisers elsewhere can
  // register commands without depending on the order in which files are initialised.
  static std::map<std::string, DriverCommand> m;
  return m;
}
std::map<std::string, std::string>& SetVariables() {
  static std::map<std::string, std::string> m;
  return m;
}
std::mutex& VariablesMutex() {
  static std::mutex mu;
  return mu;
}

// Names that neither RegisterCommand nor a macro may take. A new command handled in Make or in
// Parser::One has to be added here too, or a macro of the same name could hide it.
constexpr const char* kBuiltIns[] = {
    "down", "move",  "up",   "tap",  "longpress",  "drag",    "swipe",   "pinch",   "twotap", "scroll",
    "key",  "pad",   "wait", "expect", "allow",   "dump",    "screenshot", "load", "call",   "log",
    "quit", "include", "macro", "end", "if",      "else",    "pointer", "seed", "resize"};
bool IsBuiltIn(const std::string& w) {
  for (const char* b : kBuiltIns)
    if (w == b) return true;
  return false;
}

}  // namespace

// How a started clip is written in the book: "sound: " and the clip's name.
const std::string kSoundMark = "sound: ";

// Lines logged while the script runs, since it started or since the last "log mark", and the
// error lines of the whole run: those no allowance made before them covers are unannounced. The
// log may write from any thread.
struct DriverLogBook {
  // One "allow error" or "expect error" line: the text to look for, the place in the script for
  // messages, and the number of error lines it has accounted for.
  struct Allowance {
    std::string text, where;
    bool required = false;  // "expect error": it must come before the script ends
    int seen = 0;
  };
  std::mutex mu;
  std::vector<std::string> lines;
  bool recording = false;
  bool watching = false;
  std::vector<Allowance> allowances;
  std::vector<std::string> unannounced;
  // Keeps the line for the log conditions, then, for error kinds while watching, looks for an
  // allowance whose text it contains. The first one that fits takes the line and later ones do not
  // count it. An error that arrives before its allowance was made stays unannounced.
  void Add(LogType t, const std::string& m) {
    std::lock_guard lk(mu);
    if (recording) lines.push_back(m);
    if (!watching || (t != LogType::Error && t != LogType::Assert && t != LogType::Exception)) return;
    for (auto& a : allowances)
      if (m.find(a.text) != std::string::npos) {
        ++a.seen;
        return;
      }
    unannounced.push_back(m);
  }
  // Turning the watch on starts a new account. Turning it off keeps the lists, so Report still
  // gives the result after the script has stopped.
  void Watch(bool on) {
    std::lock_guard lk(mu);
    if (on) {
      allowances.clear();
      unannounced.clear();
    }
    watching = on;
  }
  void Allow(const std::string& text, const std::string& where, bool required) {
    std::lock_guard lk(mu);
    allowances.push_back({text, where, required, 0});
  }
  // Empty when every error line was announced and every expected one came.
  std::string Report() {
    // Uses two separate tests: errors that no allowance took, and required allowances that were
    // not met. Nothing may be logged while the lock is held, because a log listener calls Add,
    // which takes the same mutex.
    std::lock_guard lk(mu);
    std::string r;
    if (!unannounced.empty()) {
      r = fmt::format("the run logged {} error line{} the script did not announce (allow error / expect error):",
                      unannounced.size(), unannounced.size() == 1 ? "" : "s");
      for (auto& u : unannounced) r += "\n  " + u;
    }
    for (auto& a : allowances)
      if (a.required && a.seen == 0)
        r += (r.empty() ? "" : "\n") + fmt::format("the error \"{}\" expected at {} was never logged", a.text, a.where);
    return r;
  }
  // Clears the recorded lines only. Allowances and unannounced errors stay, so a "log mark" in the
  // middle of a script does not forgive an earlier error.
  void Restart(bool on) {
    std::lock_guard lk(mu);
    lines.clear();
    recording = on;
  }
  // The clips started, once each, in order.
  std::string Sounds() {
    // Picks the lines that begin with the sound mark and drops repeats, keeping the order of first
    // starts. The mark is cut off, so "sound: step" and "sound: door" give "step, door".
    std::lock_guard lk(mu);
    std::vector<std::string> seen;
    for (auto& l : lines)
      if (l.rfind(kSoundMark, 0) == 0 && std::find(seen.begin(), seen.end(), l) == seen.end()) seen.push_back(l);
    std::string out;
    for (auto& s : seen) out += (out.empty() ? "" : ", ") + s.substr(kSoundMark.size());
    return out.empty() ? "none" : out;
  }
  bool Has(const std::string& text) {
    std::lock_guard lk(mu);
    for (auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

// ---- object helpers ----

GameObject* DriverSystem::FindObject(const std::string& what, std::string& error) {
  // A slash makes the text a path: the part before the first slash has to equal a root's name and
  // the rest is looked up below that root. So "Canvas/Panel/Button" finds the root Canvas and
  // searches it for "Panel/Button".
  if (what.find('/') != std::string::npos) {
    // A path from a root: "Canvas/Panel/Button".
    std::string rootName = what.substr(0, what.find('/')), rest = what.substr(what.find('/') + 1);
    GameObject* found = nullptr;
    for (Scene* s : World::Get().LoadedScenes())
      for (GameObject* r : s->roots())
        if (r->name() == rootName)
          if (Transform* t = r->transform()->Find(rest)) {
            found = t->gameObject();
            break;
          }
    if (!found) error = "no object at path \"" + what + "\"";
    return found;
  }
  // A bare name has to be unique among the living objects. Two hits are an error and not a guess,
  // since the choice would hang on the order of the list.
  std::vector<GameObject*> hits;
  for (GameObject* go : World::Get().AllObjects())
    if (go->IsAlive() && go->name() == what) hits.push_back(go);
  if (hits.empty()) {
    error = "no object named \"" + what + "\"";
    return nullptr;
  }
  if (hits.size() > 1) {
    error = fmt::format("{} objects are named \"{}\"; give a path", hits.size(), what);
    return nullptr;
  }
  return hits.front();
}

bool DriverSystem::ScreenPositionOf(GameObject* go, Vec2& out, std::string& error) {
  // A RectTransform knows its own place on screen and needs no camera; other objects are projected
  // through the main camera, so without one this fails.
  if (auto* rt = go->GetComponent<RectTransform>()) {
    out = rt->ScreenCenter();
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    error = "no camera to see \"" + go->name() + "\" through";
    return false;
  }
  out = cam->WorldToScreenPoint(go->transform()->position());
  return true;
}

// -180 < angle <= 180, so an upright object reads 0 whatever turns it made on the way.
static float NormalizedDegrees(float deg) {
  // fmod keeps the sign, so both ends need a correction: 350 becomes -10, -190 becomes 170, and
  // -180 becomes 180 because the lower bound is excluded.
  float a = std::fmod(deg, 360.f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

bool DriverSystem::ScreenRectOf(GameObject* go, Rect& out, std::string& error) {
  if (auto* rt = go->GetComponent<RectTransform>()) {
    out = rt->ScreenRect();
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    error = "no camera to see \"" + go->name() + "\" through";
    return false;
  }
  // Set once a corner has been taken. The first corner starts lo and hi as they are, so the zeros
  // they are created with do not stretch the rectangle to the screen's origin.
  bool any = false;
  Vec2 lo{}, hi{};
  for (Renderer* r : go->GetComponentsInChildren<Renderer>()) {
    Rect b = r->WorldBounds();
    // Bounds without width and height have nothing to cover. A renderer with just one of them,
    // such as a flat line, still counts.
    if (b.w <= 0 && b.h <= 0) continue;
    for (Vec2 c : {b.Min(), b.Max()}) {
      Vec2 p = cam->WorldToScreenPoint({c.x, c.y, 0});
      // The minimum and maximum are taken again after projection, because screen y can run against
      // world y and turn the lower corner into the upper one.
      lo = any ? Vec2{std::min(lo.x, p.x), std::min(lo.y, p.y)} : p;
      hi = any ? Vec2{std::max(hi.x, p.x), std::max(hi.y, p.y)} : p;
      any = true;
    }
  }
  if (!any) {
    error = "\"" + go->name() + "\" has no rectangle on screen";
    return false;
  }
  out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

bool DriverSystem::GetField(GameObject* go, const std::string& field, std::string& out) {
  Transform* t = go->transform();
  // The fixed names are tried first and hide a component's field of the same name. Where a fixed
  // name needs a component that is absent, the answer is false and the search below is not
  // reached.
  if (field == "active") out = go->activeInHierarchy() ? "true" : "false";
  else if (field == "activeSelf") out = go->activeSelf() ? "true" : "false";
  else if (field == "name") out = go->name();
  else if (field == "tag") out = go->tag();
  else if (field == "layer") out = std::to_string(go->layer());
  else if (field == "position") out = Fmt(t->position());
  else if (field == "localPosition") out = Fmt(t->localPosition());
  else if (field == "scale") out = Fmt(t->localScale());
  else if (field == "rotation") out = fmt::format("{:g}", NormalizedDegrees(t->eulerAngles().z));
  else if (field == "screenRect" || field == "anchoredPosition" || field == "sizeDelta") {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return false;
    out = field == "screenRect" ? Fmt(rt->ScreenRect()) : field == "anchoredPosition" ? Fmt(rt->anchoredPosition)
                                                                                      : Fmt(rt->sizeDelta);
  } else if (field == "text") {
    auto* tx = go->GetComponent<Text>();
    if (!tx) return false;
    out = tx->text();
  } else if (field == "color" || field == "alpha") {
    auto* g = go->GetComponent<Graphic>();
    if (!g) return false;
    out = field == "color" ? Fmt(g->color) : fmt::format("{:g}", g->color.a);
  } else if (field == "isOn") {
    auto* tg = go->GetComponent<Toggle>();
    if (!tg) return false;
    out = tg->isOn() ? "true" : "false";
  } else if (field == "interactable") {
    auto* s = go->GetComponent<Selectable>();
    if (!s) return false;
    out = s->IsInteractable() ? "true" : "false";
  } else if (field == "normalizedPosition") {
    auto* s = go->GetComponent<ScrollRect>();
    if (!s) return false;
    out = Fmt(s->normalizedPosition());
  } else {
    // "AxisMover.facing" asks components labelled AxisMover for facing, while plain "facing" asks
    // the components in order and takes the first answer. The split is at the first dot. The
    // qualified form also reaches a field whose bare name is one of the fixed names above.
    std::string type, name = field;
    if (auto dot = field.find('.'); dot != std::string::npos) {
      type = field.substr(0, dot);
      name = field.substr(dot + 1);
    }
    for (auto& c : go->components()) {
      if (!c->IsAlive()) continue;
      if (!type.empty() && TypeLabel(c.get()) != type) continue;
      // A component's own DriverGet comes before its declared fields, so it can answer for a name
      // in its own way.
      if (auto* q = dynamic_cast<IDriverQueryable*>(c.get()); q && q->DriverGet(name, out)) return true;
      if (QueryDeclaredField(*c, name, out)) return true;
    }
    return false;
  }
  return true;
}

static nlohmann::json DumpObject(GameObject* go) {
  nlohmann::json j;
  j["name"] = go->name();
  j["active"] = go->activeInHierarchy();
  j["activeSelf"] = go->activeSelf();
  j["tag"] = go->tag();
  j["layer"] = go->layer();
  Vec3 p = go->transform()->position();
  j["position"] = {p.x, p.y, p.z};
  nlohmann::json comps = nlohmann::json::array();
  for (auto& c : go->components()) {
    // The Transform is left out of the list because the object's place is already written as
    // numbers above.
    if (!c->IsAlive() || dynamic_cast<Transform*>(c.get())) continue;
    comps.push_back(TypeLabel(c.get()));
  }
  j["components"] = comps;
  if (auto* rt = go->GetComponent<RectTransform>()) {
    Rect r = rt->ScreenRect();
    j["screenRect"] = {r.x, r.y, r.w, r.h};
  }
  if (auto* tx = go->GetComponent<Text>()) j["text"] = tx->text();
  nlohmann::json kids = nlohmann::json::array();
  // Children are nested through recursion, so the shape of the JSON follows the hierarchy.
  for (Transform* c : go->transform()->children()) kids.push_back(DumpObject(c->gameObject()));
  j["children"] = kids;
  return j;
}

std::string DriverSystem::DumpHierarchy() {
  nlohmann::json scenes = nlohmann::json::array();
  for (Scene* s : World::Get().LoadedScenes()) {
    nlohmann::json roots = nlohmann::json::array();
    // Roots that are no longer alive are passed over, so the dump does not list them.
    for (GameObject* r : s->roots())
      if (r->IsAlive()) roots.push_back(DumpObject(r));
    scenes.push_back({{"scene", s->name()}, {"objects", roots}});
  }
  return nlohmann::json({{"frame", Time::frameCount}, {"time", Time::time}, {"scenes", scenes}}).dump(2);
}

// ---- actions ----

class DriverSystem::Action {
 public:
  virtual ~Action() = default;
  // Runs once per frame; true when done. Throws std::runtime_error to fail the script.
  virtual bool Tick(float dt) = 0;
};

namespace {

using Act = std::function<void()>;

// Input the queue holds back (a second change to one button or finger in a frame) waits for a
// later frame; a step is only injected once the queue has let everything before it through, so
// nothing of it can land in the same frame as the step before.
bool InputSettled() {
  // Without an input system nothing can be pending, so steps that do not touch input still run.
  InputSystem* in = InputSystem::Instance();
  return !in || in->Pending() == 0;
}

// Steps at times from the start, at most one per frame so each injected event has its frame.
// A pointer command ends on the frame after its last step, so the next command's input never
// shares a frame with it: mouse moves are never held back, and a tap's release would otherwise
// be seen where the next press moves the mouse.
class Timeline : public DriverSystem::Action {
 public:
  // Steps have to be added in the order of their times: Tick looks at the next one alone, and an
  // earlier time added late would wait behind it.
  void At(float t, Act a) { steps_.push_back({t, std::move(a)}); }
  bool pointer = false;
  bool Tick(float dt) override {
    if (next_ >= steps_.size()) return InputSettled();
    // The small margin absorbs rounding in the summed frame times. While the queue is busy the
    // step waits but the clock goes on, so steps that fell behind follow one per frame.
    if (InputSettled() && steps_[next_].first <= elapsed_ + 1e-4f) steps_[next_++].second();
    elapsed_ += dt;
    // Without the pointer flag the command ends in the tick of its last step. A tap with no hold
    // presses in one tick, releases in the next, and ends in a later one through the first line,
    // once the queue has settled.
    return next_ >= steps_.size() && !pointer;
  }

 private:
  std::vector<std::pair<float, Act>> steps_;
  size_t next_ = 0;
  float elapsed_ = 0;
};

// Does its work in a single tick and is done, so BeginFrame goes on to the next command in the
// same frame. An exception from the function fails the script.
class Instant : public DriverSystem::Action {
 public:
  explicit Instant(Act a) : a_(std::move(a)) {}
  bool Tick(float) override {
    a_();
    return true;
  }

 private:
  Act a_;
};

class WaitFor : public DriverSystem::Action {
 public:
  WaitFor(float seconds, int frames) : seconds_(seconds), frames_(frames) {}
  bool Tick(float dt) override {
    // Compares first and counts down after: with 2 the ticks see 2, 1 and 0, and the third one is
    // done. With 0 the first tick is done. A negative count means that the wait goes by seconds.
    if (frames_ >= 0) return frames_-- == 0;
    // The time is tested before this frame's share is added, so a wait of 0 seconds ends at once.
    if (elapsed_ >= seconds_ - 1e-4f) return true;
    elapsed_ += dt;
    return false;
  }

 private:
  float seconds_;
  int frames_;
  float elapsed_ = 0;
};

class WaitUntil : public DriverSystem::Action {
 public:
  WaitUntil(std::function<bool(std::string&)> cond, float timeout, std::string what)
      : cond_(std::move(cond)), timeout_(timeout), what_(std::move(what)) {}
  bool Tick(float dt) override {
    std::string why;
    // The condition is tried before the clock, so one that comes true in the last frame still
    // passes. The reason it gave last goes into the timeout message.
    if (cond_(why)) return true;
    elapsed_ += dt;
    if (elapsed_ > timeout_)
      throw std::runtime_error(fmt::format("timed out after {:g} s waiting until {} ({})", timeout_, what_, why));
    return false;
  }

 private:
  std::function<bool(std::string&)> cond_;
  float timeout_, elapsed_ = 0;
  std::string what_;
};

Vec2 Resolve(const Target& t) {
  // Called from inside steps, so an object is looked up and measured when the step runs and not
  // when the script is read. Failures throw and stop the script at that line.
  if (t.point) return t.p + t.offset;
  std::string err;
  GameObject* go = DriverSystem::FindObject(t.path, err);
  if (!go) throw std::runtime_error(err);
  Vec2 p;
  if (!DriverSystem::ScreenPositionOf(go, p, err)) throw std::runtime_error(err);
  return p + t.offset;
}

// Pointer events for the mouse (finger < 0) or a finger.
void PointerDown(int finger, Vec2 p) {
  if (finger < 0) {
    // The mouse is moved first so that the press lands at p and not where the pointer was before.
    // A finger event carries its own position and needs no move.
    In().Inject({InputEventType::MouseMove, 0, 0, p});
    In().Inject({InputEventType::MouseDown, 0, 0, p});
  } else {
    In().Inject({InputEventType::FingerDown, 0, kFingerBase + finger, p});
  }
}
void PointerMove(int finger, Vec2 p) {
  if (finger < 0) In().Inject({InputEventType::MouseMove, 0, 0, p});
  else In().Inject({InputEventType::FingerMove, 0, kFingerBase + finger, p});
}
void PointerUp(int finger, Vec2 p) {
  if (finger < 0) {
    In().Inject({InputEventType::MouseMove, 0, 0, p});
    In().Inject({InputEventType::MouseUp, 0, 0, p});
  } else {
    In().Inject({InputEventType::FingerUp, 0, kFingerBase + finger, p});
  }
}

// A stroke from a to b over `dur` seconds in `steps` moves, then released.
void Stroke(Timeline& tl, int finger, std::function<Vec2()> from, std::function<Vec2()> to, float dur, int steps,
            float start = 0) {
  // Both ends are worked out when the stroke begins and shared by its later steps, so the path
  // stays fixed even if the object under the pointer moves along. The braces evaluate from before
  // to, which swipe depends on.
  auto ends = std::make_shared<std::pair<Vec2, Vec2>>();
  tl.At(start, [=] {
    *ends = {from(), to()};
    PointerDown(finger, ends->first);
  });
  // With 0.5 seconds and 10 steps the moves come at 0.05, 0.1 and so on up to 0.5, where f is 1
  // and the pointer is at the end. Counting from 1 leaves the start to the press.
  for (int i = 1; i <= steps; ++i) {
    float f = float(i) / float(steps);
    tl.At(start + dur * f, [=] { PointerMove(finger, Vec2::Lerp(ends->first, ends->second, f)); });
  }
  // Slightly after the last move, and given the end point again, so the release happens where the
  // stroke stopped.
  tl.At(start + dur + 1e-3f, [=] { PointerUp(finger, ends->second); });
}

SDL_Keycode KeyOf(const std::string& name) {
  // The names are those SDL knows. An unknown one is a parse error, so it is reported when the
  // script is loaded.
  SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
  if (k == SDLK_UNKNOWN) throw ParseError("unknown key \"" + name + "\"");
  return k;
}

int PadButtonOf(const std::string& name) {
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) throw ParseError("unknown gamepad button \"" + name + "\"");
  return int(b);
}

void Need(const std::vector<std::string>& w, size_t n, const char* usage) {
  if (w.size() < n) throw ParseError(std::string("usage: ") + usage);
}

// A condition over an object: exists, gone, active, inactive, field NAME VALUE.
std::function<bool(std::string&)> Condition(const std::vector<std::string>& w, size_t& i, float tol,
                                            std::shared_ptr<DriverLogBook> book) {
  // Moves i past the words it used, so the caller can read options from there. The returned
  // function holds copies of its values and a share of the book, and it sets why whether it passes
  // or not, so that a failure can be explained.
  if (i + 1 >= w.size()) throw ParseError("a condition needs a kind and an object (or a text for log)");
  std::string kind = w[i], path = w[i + 1];
  i += 2;
  if (kind == "sound" || kind == "nosound") {
    bool want = kind == "sound";
    return [=](std::string& why) {
      bool seen = book->Has(kSoundMark + path);
      why = seen ? "a clip \"" + path + "\" started"
                 : "no clip \"" + path + "\" started (started: " + book->Sounds() + ")";
      return seen == want;
    };
  }
  if (kind == "log" || kind == "nolog") {
    bool want = kind == "log";
    return [=](std::string& why) {
      bool seen = book->Has(path);
      // With the log switched off no line can arrive, and the message names that cause instead of
      // sending the reader to look for a missing line.
      why = !Logger::Enabled() ? "the log is switched off"
            : seen            ? "a line with \"" + path + "\" was logged"
                              : "no line with \"" + path + "\" was logged";
      return seen == want;
    };
  }
  if (kind == "exists" || kind == "gone") {
    bool want = kind == "exists";
    return [=](std::string& why) {
      std::string err;
      bool there = DriverSystem::FindObject(path, err) != nullptr;
      why = there ? path + " exists" : err;
      return there == want;
    };
  }
  if (kind == "active" || kind == "inactive") {
    bool want = kind == "active";
    return [=](std::string& why) {
      std::string err;
      GameObject* go = DriverSystem::FindObject(path, err);
      if (!go) {
        why = err;
        return false;
      }
      why = path + (go->activeInHierarchy() ? " is active" : " is inactive");
      return go->activeInHierarchy() == want;
    };
  }
  if (kind == "field") {
    if (i + 1 >= w.size()) throw ParseError("field needs a name and a value");
    std::string field = w[i], value = w[i + 1];
    i += 2;
    return [=](std::string& why) {
      std::string err, got;
      GameObject* go = DriverSystem::FindObject(path, err);
      if (!go) {
        why = err;
        return false;
      }
      if (!DriverSystem::GetField(go, field, got)) {
        why = path + " has no field " + field;
        return false;
      }
      why = fmt::format("{} {} is \"{}\"", path, field, got);
      // Compared by Matches, so the tolerance applies when both texts are lists of numbers of
      // equal length, and otherwise the texts have to be the same.
      return Matches(got, value, tol);
    };
  }
  if (kind == "over" || kind == "notover") {
    if (i >= w.size()) throw ParseError(kind + " needs two objects: " + kind + " OBJECT AREA");
    std::string area = w[i++];
    bool want = kind == "over";
    return [=](std::string& why) {
      std::string err;
      GameObject* a = DriverSystem::FindObject(path, err);
      // The second object is looked up only if the first was found, so err keeps the first
      // problem. The test takes the position of OBJECT as one point and asks whether the rectangle
      // of AREA contains it.
      GameObject* b = a ? DriverSystem::FindObject(area, err) : nullptr;
      Vec2 p{};
      Rect r{};
      if (!a || !b || !DriverSystem::ScreenPositionOf(a, p, err) || !DriverSystem::ScreenRectOf(b, r, err)) {
        why = err;
        // A missing object or position makes both forms false, so notover does not pass just
        // because something could not be found.
        return false;
      }
      bool in = r.Contains(p);
      why = fmt::format("{} at {:.0f},{:.0f} is {} {} ({:.0f},{:.0f} {:.0f}x{:.0f})", path, p.x, p.y,
                        in ? "over" : "not over", area, r.x, r.y, r.w, r.h);
      return in == want;
    };
  }
  throw ParseError("unknown condition \"" + kind + "\" (exists, gone, active, inactive, field, log, nolog, sound, nosound, over, notover)");
}

}  // namespace

namespace {
// "allow error TEXT" / "expect error TEXT": the TEXT, or empty for any other line.
std::string AnnouncedText(const std::vector<std::string>& w) {
  if (w.size() < 3 || (w[0] != "allow" && w[0] != "expect") || w[1] != "error") return {};
  std::string text;
  for (size_t k = 2; k < w.size(); ++k) text += (k > 2 ? " " : "") + w[k];
  return text;
}
}  // namespace

// Turns the words of one line into an action, with wrong usage thrown as ParseError. It is called
// at load as a check and the result dropped, then again when the line runs, so it must have no
// effect of its own: the work belongs in the functions it stores.
std::unique_ptr<DriverSystem::Action> DriverSystem::Make(const Line& l) {
  const auto& w = l.words;
  const std::string& c = w[0];
  auto tl = std::make_unique<Timeline>();
  // These commands wait for the input queue to drain before they end, as described at Timeline.
  for (const char* p : {"down", "move", "up", "tap", "longpress", "drag", "swipe", "pinch", "twotap", "scroll"})
    if (c == p) tl->pointer = true;

  if (c == "down" || c == "move" || c == "up") {
    size_t i = 1;
    Target t = ReadTarget(w, i);
    // l.finger is the pointer mode in force where the line stands, so "pointer touch" changes
    // lines that name no finger, and an explicit "finger N" still wins.
    Options o = ReadOptions(w, i, l.finger);
    int f = o.finger;
    if (c == "down") tl->At(0, [=] { PointerDown(f, Resolve(t)); });
    else if (c == "move") tl->At(0, [=] { PointerMove(f, Resolve(t)); });
    else tl->At(0, [=] { PointerUp(f, Resolve(t)); });
    return tl;
  }
  if (c == "tap" || c == "longpress") {
    size_t i = 1;
    Target t = ReadTarget(w, i);
    float hold = 0;
    if (c == "longpress") {
      if (i >= w.size()) throw ParseError("usage: longpress TARGET SECONDS");
      hold = Num(w[i++], "the hold time");
    }
    Options o = ReadOptions(w, i, l.finger);
    // The place is kept from the press for the release. A button that shrinks or slides when
    // pressed would otherwise be released somewhere else.
    auto at = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *at = Resolve(t);
      PointerDown(o.finger, *at);
    });
    tl->At(hold, [=] { PointerUp(o.finger, *at); });
    return tl;
  }
  if (c == "drag") {
    size_t i = 1;
    // Each call moves i past its own target, so the second starts where the first ended.
    Target a = ReadTarget(w, i), b = ReadTarget(w, i);
    float dur = 0.5f;
    // The duration is optional: ParseFloat leaves the default when the next word is not a number,
    // and that word is then read as an option.
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i, l.finger);
    Stroke(*tl, o.finger, [=] { return Resolve(a); }, [=] { return Resolve(b); }, std::max(dur, 0.f), o.steps);
    return tl;
  }
  if (c == "swipe") {
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i + 1 >= w.size()) throw ParseError("usage: swipe TARGET DX DY [SECONDS]");
    Vec2 d{Num(w[i], "DX"), Num(w[i + 1], "DY")};
    i += 2;
    float dur = 0.15f;
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i, l.finger);
    // The end of a swipe is relative to its start, so the start is stored when it is resolved.
    // Stroke asks for from first, and only then is the value here the right one for to.
    auto from = std::make_shared<Vec2>();
    Stroke(*tl, o.finger, [=] { return *from = Resolve(a); }, [=] { return *from + d; }, dur, o.steps);
    return tl;
  }
  if (c == "pinch") {
    // Two fingers either side of a centre, from one distance apart to another.
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i + 1 >= w.size()) throw ParseError("usage: pinch TARGET FROM_DISTANCE TO_DISTANCE [SECONDS]");
    float d0 = Num(w[i], "the start distance"), d1 = Num(w[i + 1], "the end distance");
    i += 2;
    float dur = 0.5f;
    if (i < w.size() && ParseFloat(w[i], dur)) ++i;
    Options o = ReadOptions(w, i);
    auto ctr = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *ctr = Resolve(a);
      PointerDown(0, *ctr - Vec2{d0 / 2, 0});
      PointerDown(1, *ctr + Vec2{d0 / 2, 0});
    });
    for (int s = 1; s <= o.steps; ++s) {
      // From 100 to 300 in 10 steps, step 5 has f = 0.5 and d = 200, so the fingers lie 100 pixels
      // left and right of the centre.
      float f = float(s) / float(o.steps), d = Lerp(d0, d1, f);
      tl->At(dur * f, [=] {
        PointerMove(0, *ctr - Vec2{d / 2, 0});
        PointerMove(1, *ctr + Vec2{d / 2, 0});
      });
    }
    // Both fingers leave at the end distance, so the release adds no movement to the pinch.
    tl->At(dur + 1e-3f, [=] {
      PointerUp(0, *ctr - Vec2{d1 / 2, 0});
      PointerUp(1, *ctr + Vec2{d1 / 2, 0});
    });
    return tl;
  }
  if (c == "twotap") {
    size_t i = 1;
    Target a = ReadTarget(w, i), b = ReadTarget(w, i);
    // Both targets are resolved before the first finger goes down, so a reaction to one touch
    // cannot shift the other. The releases use the same two points.
    auto pa = std::make_shared<Vec2>(), pb = std::make_shared<Vec2>();
    tl->At(0, [=] {
      *pa = Resolve(a);
      *pb = Resolve(b);
      PointerDown(0, *pa);
      PointerDown(1, *pb);
    });
    tl->At(0.05f, [=] {
      PointerUp(0, *pa);
      PointerUp(1, *pb);
    });
    return tl;
  }
  if (c == "scroll") {
    size_t i = 1;
    Target a = ReadTarget(w, i);
    if (i >= w.size()) throw ParseError("usage: scroll TARGET AMOUNT");
    float amount = Num(w[i], "the amount");
    tl->At(0, [=] {
      // The wheel event has no target of its own, so the mouse is moved over the target first.
      In().Inject({InputEventType::MouseMove, 0, 0, Resolve(a)});
      In().Inject({InputEventType::MouseWheel, 0, 0, {0, amount}});
    });
    return tl;
  }
  if (c == "key") {
    Need(w, 3, "key down|up|press NAME");
    SDL_Keycode k = KeyOf(w[2]);
    const std::string& how = w[1];
    if (how == "down") tl->At(0, [=] { In().Inject({InputEventType::KeyDown, int(k)}); });
    else if (how == "up") tl->At(0, [=] { In().Inject({InputEventType::KeyUp, int(k)}); });
    else if (how == "press") {
      // The release is a separate step with a later time, so the key is held across at least one
      // frame and a game that polls key states can see it.
      tl->At(0, [=] { In().Inject({InputEventType::KeyDown, int(k)}); });
      tl->At(1e-3f, [=] { In().Inject({InputEventType::KeyUp, int(k)}); });
    } else {
      throw ParseError("key takes down, up or press");
    }
    return tl;
  }
  if (c == "pad") {
    Need(w, 3, "pad down|up|press BUTTON, or pad axis NAME VALUE");
    const std::string& how = w[1];
    if (how == "axis") {
      Need(w, 4, "pad axis NAME VALUE");
      SDL_GameControllerAxis ax = SDL_GameControllerGetAxisFromString(w[2].c_str());
      if (ax == SDL_CONTROLLER_AXIS_INVALID) throw ParseError("unknown gamepad axis \"" + w[2] + "\"");
      // Values beyond the range of an axis are brought to -1 or 1, while a word that is not a
      // number is refused.
      float v = std::clamp(Num(w[3], "the axis value"), -1.f, 1.f);
      tl->At(0, [=] {
        InputEvent e{InputEventType::PadAxis, int(ax)};
        e.value = v;
        In().Inject(e);
      });
      return tl;
    }
    int b = PadButtonOf(w[2]);
    if (how == "down") tl->At(0, [=] { In().Inject({InputEventType::PadDown, b}); });
    else if (how == "up") tl->At(0, [=] { In().Inject({InputEventType::PadUp, b}); });
    else if (how == "press") {
      tl->At(0, [=] { In().Inject({InputEventType::PadDown, b}); });
      tl->At(1e-3f, [=] { In().Inject({InputEventType::PadUp, b}); });
    } else {
      throw ParseError("pad takes down, up, press or axis");
    }
    return tl;
  }
  if (c == "wait") {
    Need(w, 2, "wait SECONDS | wait frames N | wait until CONDITION [timeout S]");
    if (w[1] == "frames") {
      Need(w, 3, "wait frames N");
      float n = Num(w[2], "the frame count");
      if (n < 0) throw ParseError("the frame count must not be negative");
      // A float can hold counts that an int cannot, so the limit keeps the conversion below in
      // range.
      if (n > 1e9f) throw ParseError("the frame count is at most 1000000000");
      return std::make_unique<WaitFor>(0.f, int(n));
    }
    if (w[1] == "until") {
      // Options follow the condition; the condition needs the tolerance, so read them first.
      size_t peek = 2;
      Condition(w, peek, 0.01f, log_);
      Options o = ReadOptions(w, peek);
      size_t i = 2;
      auto cond = Condition(w, i, o.tolerance, log_);
      std::string what;
      // The condition's own words, without the options, for the timeout message.
      for (size_t k = 2; k < i; ++k) what += (k > 2 ? " " : "") + w[k];
      return std::make_unique<WaitUntil>(cond, o.timeout, what);
    }
    float s = Num(w[1], "the wait");
    if (s < 0) throw ParseError("the wait must not be negative");
    return std::make_unique<WaitFor>(s, -1);
  }
  // Has to stand before the general expect below, which would take "error" for a kind of condition
  // and refuse it.
  if ((c == "allow" || c == "expect") && w.size() >= 2 && w[1] == "error") {
    Need(w, 3, "allow error TEXT | expect error TEXT");
    std::string text = AnnouncedText(w);
    bool required = c == "expect";
    // The function holds its own share of the book and copies of the texts, so it does not depend
    // on the Line it was made from.
    auto book = log_;
    std::string where = l.where;
    return std::make_unique<Instant>([=] { book->Allow(text, where, required); });
  }
  if (c == "expect") {
    Need(w, 3, "expect KIND OBJECT ...");
    const std::string& kind = w[1];
    std::string path = w[2];
    if (kind == "position" || kind == "screenrect") {
      size_t n = kind == "position" ? 2 : 4;
      Need(w, 3 + n, kind == "position" ? "expect position OBJECT X Y [tolerance T]" : "expect screenrect OBJECT X Y W H [tolerance T]");
      std::string want;
      // The numbers are checked here, while the line is read, and written as text so that the step
      // can compare and print them.
      for (size_t k = 0; k < n; ++k) want += (k ? " " : "") + fmt::format("{:g}", Num(w[3 + k], "a coordinate"));
      Options o = ReadOptions(w, 3 + n);
      std::string field = kind == "position" ? "position" : "screenRect";
      return std::make_unique<Instant>([=] {
        std::string err, got;
        GameObject* go = FindObject(path, err);
        if (!go) throw std::runtime_error(err);
        if (!GetField(go, field, got)) throw std::runtime_error(path + " has no " + field);
        auto g = Numbers(got), x = Numbers(want);
        // The field may have more numbers than were asked for: a position has three and the script
        // gives two, so z is left out of the comparison.
        bool ok = g.size() >= x.size();
        for (size_t k = 0; ok && k < x.size(); ++k) ok = std::fabs(g[k] - x[k]) <= o.tolerance;
        if (!ok) throw std::runtime_error(fmt::format("expected {} of {} to be {} (within {:g}), it is {}", field, path, want, o.tolerance, got));
      });
    }
    if (kind == "active" && w.size() >= 4 && (w[3] == "true" || w[3] == "false")) {
      bool want = w[3] == "true";
      // Called for its checks alone: a misspelt or incomplete option after true or false is still
      // reported.
      ReadOptions(w, 4);
      return std::make_unique<Instant>([=] {
        std::string err;
        GameObject* go = FindObject(path, err);
        if (!go) throw std::runtime_error(err);
        if (go->activeInHierarchy() != want)
          throw std::runtime_error(fmt::format("expected {} to be {}", path, want ? "active" : "inactive"));
      });
    }
    size_t i = 1;
    auto peek = i;
    // The first call finds where the condition ends, and the options after it give the tolerance
    // for the second, which is the one that is used.
    Condition(w, peek, 0.01f, log_);
    Options o = ReadOptions(w, peek);
    auto cond = Condition(w, i, o.tolerance, log_);
    std::string what;
    for (size_t k = 1; k < i; ++k) what += (k > 1 ? " " : "") + w[k];
    return std::make_unique<Instant>([=] {
      std::string why;
      if (!cond(why)) throw std::runtime_error("expected " + what + ", but " + why);
    });
  }
  if (c == "dump") {
    Need(w, 2, "dump FILE");
    std::string path = w[1];
    return std::make_unique<Instant>([=] {
      std::string err;
      // A typo in the folder must fail the script, not make folders somewhere.
      std::filesystem::path folder = std::filesystem::path(path).parent_path();
      std::error_code ec;
      if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        throw std::runtime_error("cannot write " + path + ": no folder " + folder.string());
      if (!Files::WriteAtomic(path, DumpHierarchy(), &err)) throw std::runtime_error("cannot write " + path + ": " + err);
      LogInfo("drive: hierarchy written to {}", path);
    });
  }
  if (c == "screenshot") {
    Need(w, 2, "screenshot FILE.png");
    std::string path = w[1];
    // The picture is of a frame drawn after every earlier command took effect.
    tl->At(0, [] {});
    tl->At(1e-3f, [=] {
      RenderSystem* rs = RenderSystem::Instance();
      if (!rs) throw std::runtime_error("no render system to take a screenshot with");
      if (!rs->SaveScreenshot(path)) throw std::runtime_error("screenshot " + path + " failed");
      LogInfo("drive: screenshot {}", path);
    });
    return tl;
  }
  if (c == "load") {
    Need(w, 2, "load SCENE");
    std::string scene = w[1];
    tl->At(0, [=] { World::Get().LoadScene(scene); });
    // Looked at in a later frame than the request. The active scene's name is the test, and the
    // file is examined only to add a reason to the message.
    tl->At(1e-3f, [=] {
      if (!World::Get().ActiveScene() || World::Get().ActiveScene()->name() != scene) {
        std::string why;
        Files::IsReadableFile(World::Get().ScenePath(scene), &why);
        throw std::runtime_error("scene \"" + scene + "\" did not load" + (why.empty() ? "" : " (" + why + ")"));
      }
    });
    return tl;
  }
  if (c == "resize") {
    // What a player does by dragging the window's edge: the output takes the new size.
    Need(w, 3, "resize WIDTH HEIGHT");
    int size[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const std::string& v = w[size_t(i) + 1];
      // from_chars has to use up the whole word, so 800px is refused as well as 0, a negative size
      // and a value that does not fit an int.
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size[i]);
      if (ec != std::errc() || end != v.data() + v.size() || size[i] <= 0 || size[i] > 16384)
        throw ParseError("resize takes a width and a height in pixels");
    }
    tl->At(0, [=] {
      RenderSystem* rs = RenderSystem::Instance();
      if (!rs) throw std::runtime_error("no render system to resize");
      rs->SetSize(size[0], size[1]);
    });
    // An empty step that keeps the command going into a later frame, so the next command does not
    // run in the frame of the resize.
    tl->At(1e-3f, [] {});
    return tl;
  }
  if (c == "seed") {
    // What is drawn at random from here on (a chapter's layout) is the same in every run that
    // reaches this line the same way.
    Need(w, 2, "seed N");
    uint32_t n = 0;
    // Read as an unsigned 32-bit number, so a minus sign, a fraction and 4294967296 are refused.
    auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), n);
    if (ec != std::errc() || end != w[1].data() + w[1].size()) throw ParseError("seed takes a whole number");
    return std::make_unique<Instant>([n] { Random::Seed(n); });
  }
  if (c == "log" && w.size() == 2 && w[1] == "mark") {
    auto book = log_;
    return std::make_unique<Instant>([book] {
      // Logged before Restart, so the mark line is cleared together with the older ones and the
      // new recording starts empty.
      LogInfo("drive: mark");
      book->Restart(true);
    });
  }
  if (c == "call") {
    Need(w, 3, "call OBJECT ACTION [ARGS...]");
    std::string path = w[1], action = w[2];
    // The words after the action are handed on as they are; their number and meaning are up to the
    // component.
    std::vector<std::string> args(w.begin() + 3, w.end());
    return std::make_unique<Instant>([=] {
      std::string err;
      GameObject* go = FindObject(path, err);
      if (!go) throw std::runtime_error(err);
      if (!go->InvokeAction(action, args))
        throw std::runtime_error("no component of " + path + " handles \"" + action + "\"");
    });
  }
  if (c == "log") {
    std::string text;
    for (size_t k = 1; k < w.size(); ++k) text += (k > 1 ? " " : "") + w[k];
    return std::make_unique<Instant>([=] { LogInfo("drive: {}", text); });
  }
  if (c == "quit") {
    float n = w.size() > 1 ? Num(w[1], "the exit code") : 0;
    if (n < 0 || n > 255) throw ParseError("the exit code is 0 to 255");
    int code = int(n);
    auto book = log_;
    return std::make_unique<Instant>([=] {
      // The log has the last word: with unannounced or missing errors this throws, Fail runs, and
      // the exit code becomes 1 in place of the one the script asked for.
      if (std::string r = book->Report(); !r.empty()) throw std::runtime_error(r);
      Engine::Get().Quit(code);
    });
  }
  if (auto it = Commands().find(c); it != Commands().end()) {
    const DriverCommand& cmd = it->second;
    size_t n = w.size() - 1;
    // n counts the words after the command's name, and both bounds are inclusive.
    if (n < cmd.minArgs || n > cmd.maxArgs) throw ParseError("usage: " + cmd.usage);
    if (cmd.setup) return std::make_unique<Instant>([] {});  // it ran when the script was loaded
    // The call gets the folder of the script that holds the line, so that File can resolve names
    // relative to it.
    DriverCommandCall call{{w.begin() + 1, w.end()}, l.dir};
    auto run = cmd.run;
    return std::make_unique<Instant>([=] { run(call); });
  }
  throw ParseError("unknown command \"" + c + "\"");
}

// ---- composition: include, macros, if, pointer mode ----

namespace {

// A parse error that already names where it happened.
struct LocatedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A line split into words but not yet expanded. It keeps the file and number it was written at, so
// errors in a macro or an included file point to the real place.
struct RawLine {
  std::string file;
  int number = 0;
  std::vector<std::string> words;
};

std::vector<RawLine> SplitLines(const std::string& text, const std::string& file) {
  std::vector<RawLine> out;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  while (std::getline(in, raw)) {
    // Counted before blank lines and comments are dropped, so the numbers agree with what an
    // editor shows.
    ++n;
    // getline leaves the carriage return of a CRLF file at the end of the line, where it would
    // otherwise end up inside a quoted or plain word's neighbourhood.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    try {
      auto words = Split(raw);
      if (!words.empty()) out.push_back({file, n, std::move(words)});
    } catch (const ParseError& e) {
      throw LocatedError(fmt::format("{}:{}: {}", file, n, e.what()));
    }
  }
  return out;
}

std::string FolderOf(const std::string& file) {
  return std::filesystem::path(file).parent_path().string();
}

}  // namespace

std::string DriverCommandCall::File(size_t i) const {
  const std::string& f = args.at(i);
  // An absolute name or a call without a folder is used as it stands. With the folder scripts,
  // "a.txt" becomes "scripts/a.txt". An index past the arguments throws from at().
  if (dir.empty() || std::filesystem::path(f).is_absolute()) return f;
  return (std::filesystem::path(dir) / f).string();
}

// Expands a script into the lines that run: included files read in place, macro calls replaced
// by their bodies with the arguments put in, the branch of an "if" that does not hold only
// checked, ${NAME} replaced by its variable.
// Bounds on what a script may expand to: macros calling macros multiply, so a short file could
// otherwise ask for billions of lines; blocks nest through ifs, macros and includes.
constexpr size_t kMaxScriptLines = 200000;
constexpr size_t kMaxNesting = 64;

// Holds the state of one Load. File, Block and One call one another recursively: a file is a block
// of lines, and an include, an if or a macro call opens another. Results gather in out in the
// order they will run.
struct DriverSystem::Parser {
  DriverSystem& sys;
  std::map<std::string, std::string> vars;
  // The body is kept unexpanded, since its parameters differ from call to call. File and number
  // identify the definition, both for messages and to recognise the same one read twice.
  struct Macro {
    std::string file;
    int number = 0;
    std::vector<std::string> params;
    std::vector<RawLine> body;
  };
  std::map<std::string, Macro> macros;
  std::vector<std::string> files;  // included files being read, for cycles
  std::vector<std::string> calls;  // macros being expanded, for recursion
  int finger = -1;
  size_t read = 0;   // lines read so far, every expansion counted
  size_t depth = 0;  // blocks open
  bool others = false;  // a command that is not a setup command has been read
  std::vector<Line> out;
  std::vector<size_t> setups;  // indexes into out

  struct Context {
    std::string chain;  // "file:line: in macro NAME" of the call, empty at the top
    // Points to a map that belongs to the macro call in One, which stays alive until the block
    // using it has been read.
    const std::map<std::string, std::string>* args = nullptr;
    bool emit = true;  // false in the branch of an if that does not hold
  };

  static std::string Where(const RawLine& r, const Context& c) {
    std::string at = fmt::format("{}:{}", r.file, r.number);
    return c.chain.empty() ? at : c.chain + " (" + at + ")";
  }

  std::string Substitute(const std::string& w, const Context& c) const {
    // A word that equals a parameter's name is replaced as a whole, without ${}. With NAME set to
    // Play, "NAME" gives "Play" and "Canvas/${NAME}" gives "Canvas/Play". Text that was put in is
    // not searched again.
    if (c.args)
      if (auto it = c.args->find(w); it != c.args->end()) return it->second;
    std::string out;
    for (size_t i = 0; i < w.size();) {
      if (w.compare(i, 2, "${") != 0) {
        out += w[i++];
        continue;
      }
      size_t close = w.find('}', i);
      if (close == std::string::npos) throw ParseError("unclosed ${ in \"" + w + "\"");
      std::string name = w.substr(i + 2, close - i - 2);
      // Parameters come before variables, so a macro can use a name that is also set outside. An
      // unknown name is an error and does not turn into empty text.
      if (c.args && c.args->count(name)) out += c.args->at(name);
      else if (vars.count(name)) out += vars.at(name);
      else throw ParseError("unknown variable \"" + name + "\"");
      i = close + 1;
    }
    return out;
  }

  // The index of the "end" closing the block opened at `open`, and of its "else" (or npos).
  static std::pair<size_t, size_t> Close(const std::vector<RawLine>& L, size_t open, size_t end) {
    // The opening line itself raises depth to 1, so the matching end is the one that brings it
    // back to 0. An else counts only at depth 1; deeper ones belong to inner blocks.
    int depth = 0;
    size_t otherwise = std::string::npos;
    for (size_t i = open; i < end; ++i) {
      const std::string& w = L[i].words[0];
      if (w == "macro" || w == "if") ++depth;
      else if (w == "end" && --depth == 0) return {i, otherwise};
      else if (w == "else" && depth == 1 && L[open].words[0] == "if") {
        if (otherwise != std::string::npos)
          throw LocatedError(fmt::format("{}:{}: a second else for one if", L[i].file, L[i].number));
        otherwise = i;
      }
    }
    throw LocatedError(fmt::format("{}:{}: \"{}\" has no end", L[open].file, L[open].number, L[open].words[0]));
  }

  void File(const std::string& text, const std::string& file, const Context& c) {
    // The canonical path makes different spellings of one file compare equal. Just the files still
    // being read are searched, so including a library twice in a row is fine, while a.txt -> b.txt
    // -> a.txt is a cycle.
    std::string key = std::filesystem::weakly_canonical(file.empty() ? "." : file).string();
    for (size_t k = 0; k < files.size(); ++k)
      if (files[k] == key) {
        std::string cycle;
        for (size_t m = k; m < files.size(); ++m) cycle += files[m] + " -> ";
        throw ParseError("include cycle: " + cycle + key);
      }
    auto lines = SplitLines(text, file);
    files.push_back(key);
    Block(lines, 0, lines.size(), c);
    files.pop_back();
  }

  void Block(const std::vector<RawLine>& L, size_t b, size_t e, const Context& c) {
    // An empty block does not touch the counter, and the decrement at the end uses the same test,
    // so the two stay in balance.
    if (b < e && ++depth > kMaxNesting)
      throw LocatedError(fmt::format("{}: blocks, macro calls and includes nest more than {} deep", Where(L[b], c),
                                     kMaxNesting));
    for (size_t i = b; i < e; ++i) {
      const RawLine& r = L[i];
      std::string where = Where(r, c);
      // Counts each line as it is read, including those in skipped branches and repeated macro
      // bodies. The total work is bounded, not just the size of the result.
      if (++read > kMaxScriptLines)
        throw LocatedError(fmt::format("{}: the script expands to more than {} lines (macros calling macros?)", where,
                                       kMaxScriptLines));
      try {
        // One may use up a whole block and returns its last index, and the loop then steps past
        // it. LocatedError is not a ParseError, so an inner error that already has its place goes
        // through without a second one.
        i = One(L, i, e, c, where);
      } catch (const ParseError& err) {
        throw LocatedError(where + ": " + err.what());
      }
    }
    if (b < e) --depth;
  }

  // Reads the line at i (and the block it opens); returns the index of the last line it used.
  size_t One(const std::vector<RawLine>& L, size_t i, size_t e, const Context& c, const std::string& where) {
    const RawLine& r = L[i];
    const std::string& head = r.words[0];
    if (head == "macro") {
      auto [close, otherwise] = Close(L, i, e);
      if (r.words.size() < 2) throw ParseError("usage: macro NAME [PARAMS...] ... end");
      const std::string& name = r.words[1];
      if (IsBuiltIn(name) || Commands().count(name)) throw ParseError("\"" + name + "\" is a command; a macro needs another name");
      // calls is not empty while a macro body is being expanded, and that includes files the body
      // includes.
      if (!calls.empty()) throw ParseError("a macro is defined at the top of a file, not inside another");
      // Parameters are the words after the name, and the body is what lies between the macro line
      // and its end, both excluded.
      Macro m{r.file, r.number, {r.words.begin() + 2, r.words.end()}, {L.begin() + i + 1, L.begin() + close}};
      for (size_t a = 0; a < m.params.size(); ++a)
        for (size_t b = a + 1; b < m.params.size(); ++b)
          if (m.params[a] == m.params[b]) throw ParseError("macro " + name + " names " + m.params[a] + " twice");
      // In a branch that does not hold, the definition is checked but not stored.
      if (c.emit) {
        if (auto it = macros.find(name); it != macros.end()) {
          // The same definition read again (a library included twice) is harmless.
          if (it->second.file != m.file || it->second.number != m.number)
            throw ParseError(fmt::format("macro {} is already defined at {}:{}", name, it->second.file, it->second.number));
        } else {
          macros.emplace(name, std::move(m));
        }
      }
      return close;
    }
    if (head == "end" || head == "else") throw ParseError("\"" + head + "\" without its if or macro");
    std::vector<std::string> w;
    // The choices here go by the word as written, while the command that is passed on uses the
    // replaced words. A parameter can therefore supply a command's name, but not an if, an include
    // or a macro.
    for (auto& x : r.words) w.push_back(Substitute(x, c));
    if (head == "if") {
      auto [close, otherwise] = Close(L, i, e);
      if (w.size() != 4 || (w[2] != "=" && w[2] != "!="))
        throw ParseError("usage: if A = B | if A != B (then lines, maybe else, then end)");
      // Equality is compared with the wish for it: for "if a != b" both sides are false, so it
      // holds.
      bool holds = (w[1] == w[3]) == (w[2] == "=");
      size_t mid = otherwise == std::string::npos ? close : otherwise;
      Context yes = c, no = c;
      // An outer branch that is skipped keeps both inner ones skipped, whatever the inner test
      // says. Both are still read, so their mistakes are found on each platform.
      yes.emit = c.emit && holds;
      no.emit = c.emit && !holds;
      Block(L, i + 1, mid, yes);
      if (otherwise != std::string::npos) Block(L, otherwise + 1, close, no);
      return close;
    }
    if (head == "include") {
      if (w.size() != 2) throw ParseError("usage: include FILE");
      std::string path = w[1];
      // Relative to the file the line was written in, not to the working folder. For an include
      // inside a macro that is the macro's file and not the caller's.
      if (!std::filesystem::path(path).is_absolute() && !FolderOf(r.file).empty())
        path = (std::filesystem::path(FolderOf(r.file)) / path).lexically_normal().string();
      std::string why;
      auto text = Files::ReadText(path, &why);
      if (!text) throw ParseError("cannot read " + why);
      File(*text, path, c);
      return i;
    }
    if (head == "pointer") {
      if (w.size() != 2 || (w[1] != "touch" && w[1] != "mouse")) throw ParseError("usage: pointer touch | pointer mouse");
      // Takes effect while reading: later lines store this finger, across the ends of includes and
      // macros, until another pointer line changes it. Skipped branches leave it alone.
      if (c.emit) finger = w[1] == "touch" ? 0 : -1;
      return i;
    }
    // Looked up at this moment of reading, so a macro has to be defined before its first call.
    if (auto it = macros.find(head); it != macros.end()) {
      const Macro& m = it->second;
      std::string def = fmt::format("{}:{}", m.file, m.number);
      if (w.size() - 1 != m.params.size()) {
        std::string params;
        for (auto& p : m.params) params += " " + p;
        throw ParseError(fmt::format("macro {} (defined at {}) takes {} word{}{}{}, not {}", head, def, m.params.size(),
                                     m.params.size() == 1 ? "" : "s", params.empty() ? "" : ":", params, w.size() - 1));
      }
      // Looks through the calls still open, so a macro that comes back to itself by way of others
      // is caught too.
      for (auto& k : calls)
        if (k == head) throw ParseError("macro " + head + " (defined at " + def + ") calls itself");
      std::map<std::string, std::string> args;
      for (size_t k = 0; k < m.params.size(); ++k) args[m.params[k]] = w[k + 1];
      // The emit flag is handed on, so a macro called in a skipped branch is checked and adds no
      // lines.
      Context inner{where + ": in macro " + head, &args, c.emit};
      calls.push_back(head);
      Block(m.body, 0, m.body.size(), inner);
      calls.pop_back();
      return i;
    }
    Line l{r.number, where, FolderOf(r.file), std::move(w), finger};
    auto cmd = Commands().find(l.words[0]);
    bool setup = cmd != Commands().end() && cmd->second.setup;
    // Setup commands run during Load, before the rest. Allowing one after an ordinary command
    // would make the script read in an order in which it does not run.
    if (setup && others) throw ParseError("\"" + l.words[0] + "\" sets up the run: it must come before the script's other commands");
    sys.Make(l);  // parse now so a bad line stops the run before it starts
    if (!c.emit) return i;
    // Indexes and not pointers, because out may move its elements as it grows.
    if (setup) setups.push_back(out.size());
    else others = true;
    out.push_back(std::move(l));
    return i;
  }
};

// ---- the system ----

DriverSystem::DriverSystem() : log_(std::make_shared<DriverLogBook>()) {}
DriverSystem::~DriverSystem() {
  // The id is set when the listener and the watcher are installed together, so a system that
  // loaded no script leaves both alone.
  if (logListener_ >= 0) {
    Logger::RemoveListener(logListener_);
    AudioSystem::SetStartWatcher(nullptr);
  }
}

bool DriverSystem::RegisterCommand(const std::string& name, DriverCommand command) {
  // The first registration of a name stays. The result tells the caller whether the command was
  // taken.
  if (name.empty() || IsBuiltIn(name) || Commands().count(name)) return false;
  Commands().emplace(name, std::move(command));
  return true;
}

void DriverSystem::SetVariable(const std::string& name, const std::string& value) {
  std::lock_guard lk(VariablesMutex());
  SetVariables()[name] = value;
}

std::map<std::string, std::string> DriverSystem::Variables() {
  std::map<std::string, std::string> v{{"platform", Engine::Get().Options().platform}};
  std::lock_guard lk(VariablesMutex());
  // Set after platform, so a variable of that name given through SetVariable replaces the engine's
  // value.
  for (auto& [k, x] : SetVariables()) v[k] = x;
  return v;
}

bool DriverSystem::Load(const std::string& text, const std::string& source, std::string& error) {
  // Starts over from nothing, so a system can load another script. Recording is off while the text
  // is read and the setup commands run.
  source_ = source;
  lines_.clear();
  pc_ = 0;
  current_.reset();
  finished_ = failed_ = false;
  failure_.clear();
  log_->Restart(false);
  Parser p{*this, Variables()};
  try {
    p.File(text, source, {});
    // Setup commands do their work now, before the first scene.
    for (size_t k : p.setups) {
      const Line& l = p.out[k];
      try {
        Commands().at(l.words[0]).run({{l.words.begin() + 1, l.words.end()}, l.dir});
      } catch (const std::exception& e) {
        throw LocatedError(l.where + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
    loaded_ = false;
    return false;
  }
  // Announcements ahead of every other command are made now, not on the first frame: the first
  // scene loads, and may log what they announce, before any command runs.
  std::vector<std::pair<const Line*, std::string>> head;
  // Goes through the leading announcements and passes over setup commands among them. The first
  // ordinary command ends the search, so an announcement after it takes effect at its own place in
  // the script.
  for (const Line& l : p.out) {
    auto cmd = Commands().find(l.words[0]);
    if (std::string text = AnnouncedText(l.words); !text.empty()) head.emplace_back(&l, text);
    else if (cmd == Commands().end() || !cmd->second.setup) break;
  }
  // Installed once and kept for later loads, since they use the same book. A second listener would
  // enter lines twice.
  if (logListener_ < 0) {
    // The book, not the system, is captured: the log may still call a copy after removal.
    logListener_ = Logger::AddListener([book = log_](LogType t, const std::string& m, const std::string&) { book->Add(t, m); });
    // Sounds go into the book beside the log lines (not onto the terminal: footsteps would flood it).
    AudioSystem::SetStartWatcher([book = log_](const std::string& clip) { book->Add(LogType::Log, kSoundMark + clip); });
  }
  // Watch(true) empties the allowances, so it has to come before the announcements are entered.
  log_->Restart(true);
  log_->Watch(true);
  for (auto& [l, text] : head) log_->Allow(text, l->where, l->words[0] == "expect");
  // Made once: the lines themselves go.
  std::vector<Line> rest;
  // Told apart by address and not by text, so a second line with the same words further down stays
  // in the script. p.out must not change while head points into it.
  for (const Line& l : p.out)
    if (std::none_of(head.begin(), head.end(), [&](auto& h) { return h.first == &l; })) rest.push_back(l);
  lines_ = std::move(rest);
  loaded_ = true;
  return true;
}

void DriverSystem::Init() {
  const std::string& file = Engine::Get().Options().driveFile;
  if (file.empty()) return;
  std::string text;
  if (file == "-") {
    // Reads standard input to its end, so the script starts once the sender has closed it.
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::string why;
    auto t = Files::ReadText(file, &why);
    if (!t) {
      LogError("drive: cannot read {}", why);
      Engine::Get().Quit(2);
      return;
    }
    text = *t;
  }
  std::string err;
  if (!Load(text, file == "-" ? "stdin" : file, err)) {
    LogError("drive {}", err);
    // Code 2 means that the script could not be read or parsed, while Fail uses 1 for a script
    // that started and went wrong.
    Engine::Get().Quit(2);
    return;
  }
  // Without a window nobody could close the game after the last command, so it ends itself;
  // otherwise it stays open to be used.
  quitAtEnd = Engine::Get().Headless();
  LogInfo("drive: {} commands from {}", lines_.size(), source_);
}

void DriverSystem::Finish() {
  finished_ = true;
  log_->Restart(false);
  log_->Watch(false);
}

void DriverSystem::Fail(const Line& l, const std::string& msg) { Fail(l.where + ": " + msg); }

void DriverSystem::Fail(const std::string& msg) {
  failed_ = true;
  // What went wrong before often explains the failure: the error lines nobody announced.
  std::string unannounced = log_->Report();
  // Finish turns off the watch before the failure is logged, so the driver's own error line is not
  // entered as an unannounced one.
  Finish();
  failure_ = msg;
  LogError("drive {}", failure_);
  // When the failure is the report itself, as from CheckErrors or quit, the same text is not
  // logged twice.
  if (!unannounced.empty() && msg.find(unannounced) == std::string::npos) LogInfo("drive: also, {}", unannounced);
  current_.reset();
  Engine::Get().Quit(1);
}

bool DriverSystem::CheckErrors() {
  std::string r = log_->Report();
  if (r.empty()) return true;
  Fail(source_ + ": " + r);
  return false;
}

void DriverSystem::BeginFrame() {
  if (!loaded_ || finished_) return;
  // Unscaled time, so waits and strokes go on while the game is paused or slowed.
  float dt = Time::unscaledDeltaTime;
  // Commands that finish at once run back to back; the first that needs time ends the frame.
  for (int guard = 0; guard < 10000; ++guard) {
    if (!current_) {
      if (pc_ >= lines_.size()) {
        // The account is settled before success is declared. CheckErrors has already failed the
        // run when it returns false.
        if (!CheckErrors()) return;
        Finish();
        LogInfo("drive: {} finished", source_);
        if (quitAtEnd) Engine::Get().Quit(0);
        return;
      }
      // lines_ does not change while the script runs, so this pointer stays good for naming the
      // line in a failure several frames later.
      currentLine_ = &lines_[pc_++];
      // Made fresh from a line that was checked at load, so its clock and step counter start at
      // zero.
      current_ = Make(*currentLine_);
    }
    try {
      // An action that needs more frames ends the work here and is ticked again in the next frame.
      // After 10000 commands in one frame the loop stops as well and the rest go on later.
      if (!current_->Tick(dt)) return;
    } catch (const std::exception& e) {
      Fail(*currentLine_, e.what());
      return;
    }
    current_.reset();
    dt = 0;  // later commands in this frame start with no time gone
    // Commands after a quit do not run in the same frame.
    if (Engine::Get().QuitRequested()) return;
  }
}

void DriverSystem::EndFrame() {
  // The game quitting on its own while the script runs still answers for its error lines.
  if (loaded_ && !finished_ && Engine::Get().QuitRequested()) CheckErrors();
}

YL_REGISTER_SYSTEM(DriverSystem, 15);

}  // namespace yl
