#pragma once
// The automation driver: `--drive FILE` (or `-` for standard input) runs a line-based script
// against the live game. It injects input through the input system's queue (the path real input
// takes), waits, checks state and takes pictures. Commands are in docs/driver.md.
// A failed expectation, a wait that times out or an error line the script did not announce logs
// "drive FILE:LINE: ..." and quits with exit code 1; a script that cannot be read or parsed quits
// with 2 before anything runs.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace yl {

struct DriverLogBook;  // the lines logged while a script runs

// Components expose named fields to the driver ("expect field Panel MyPanel.count 3").
class IDriverQueryable {
 public:
  virtual ~IDriverQueryable() = default;
  // True (with the value as text) when the component knows the field.
  virtual bool DriverGet(const std::string& name, std::string& out) const = 0;
};

// A command the game adds to the script language, for what the engine knows nothing of.
struct DriverCommandCall {
  std::vector<std::string> args;  // the words after the command
  std::string dir;                // folder of the script the line is written in
  // args[i] as a file name: relative ones are taken from the script's folder.
  std::string File(size_t i) const;
};
struct DriverCommand {
  std::string usage;  // "save FILE", shown when the words do not fit
  size_t minArgs = 0, maxArgs = 0;
  // A setup command runs when the script is loaded, before the first scene, and may only stand
  // before the script's other commands; others run in turn like the built-in ones.
  bool setup = false;
  // Throws std::exception to fail the script (a setup command fails the load).
  std::function<void(const DriverCommandCall&)> run;
};

class DriverSystem : public System {
 public:
  DriverSystem();
  ~DriverSystem() override;
  const char* Name() const override { return "driver"; }
  void Init() override;
  void BeginFrame() override;
  void EndFrame() override;

  // Loads a script; false (with `error` naming the line) when it does not parse. `source` is its
  // file name: included files are found relative to its folder.
  bool Load(const std::string& text, const std::string& source, std::string& error);

  // Adds a command to the language; false when the name is taken. Call before scripts load.
  static bool RegisterCommand(const std::string& name, DriverCommand command);
  // Variables scripts read as ${NAME}; "platform" starts as the engine's --platform.
  static void SetVariable(const std::string& name, const std::string& value);
  static std::map<std::string, std::string> Variables();
  bool Running() const { return loaded_ && !finished_; }
  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  const std::string& FailureMessage() const { return failure_; }
  // Quit the engine when the script ends (headless runs do by default).
  bool quitAtEnd = true;

  // Helpers the commands use, public for tests and tools.
  // "Canvas/Panel/Button" or a unique name; inactive objects count. Null with `error` set.
  static GameObject* FindObject(const std::string& pathOrName, std::string& error);
  // Screen position (top-left pixels) of an object: its UI rectangle's centre, else its world
  // position through the main camera.
  static bool ScreenPositionOf(GameObject* go, Vec2& out, std::string& error);
  // The rectangle an object covers on screen (top-left pixels): its UI rectangle, else the bounds
  // of its renderers (children included) through the main camera.
  static bool ScreenRectOf(GameObject* go, Rect& out, std::string& error);
  // A field of an object: built-ins (active, activeSelf, name, tag, layer, position,
  // localPosition, scale, screenRect, text, color, alpha, isOn, interactable, normalizedPosition)
  // or "Type.field" / "field" of components implementing IDriverQueryable.
  static bool GetField(GameObject* go, const std::string& field, std::string& out);
  // The loaded scenes' objects as JSON text.
  static std::string DumpHierarchy();

  class Action;  // one command while it runs

 private:
  struct Line {
    int number = 0;
    std::string where;  // "file:line", with the macro calls it came through
    std::string dir;    // folder of the file the words are written in
    std::vector<std::string> words;
    int finger = -1;    // the pointer for commands that name none (-1: the mouse)
  };
  struct Parser;
  std::unique_ptr<Action> Make(const Line& l);
  void Fail(const Line& l, const std::string& msg);
  void Fail(const std::string& msg);
  void Finish();
  // False (and the run failed) when error lines were logged that the script did not announce, or
  // an expected one never came.
  bool CheckErrors();
  std::shared_ptr<DriverLogBook> log_;
  int logListener_ = -1;
  std::string source_;
  std::vector<Line> lines_;
  size_t pc_ = 0;
  std::unique_ptr<Action> current_;
  const Line* currentLine_ = nullptr;
  bool loaded_ = false, finished_ = false, failed_ = false;
  std::string failure_;
};

}  // namespace yl
