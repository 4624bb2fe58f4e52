#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

using namespace yl;
namespace fs = std::filesystem;

// A component that shows a counter to the driver.
class Counter : public Component, public IDriverQueryable {
 public:
  int clicks = 0;
  bool faults = false;
  // Scene-wired actions: "Add N" counts N clicks, "Say TEXT" logs it; with `faults` on, "Fault
  // TEXT" and "Warn TEXT" log an error or a warning and "Quit" quits the game.
  bool InvokeAction(const std::string& action, const std::vector<std::string>& args) override {
    if (action == "Add" && args.size() == 1) clicks += std::stoi(args[0]);
    else if (action == "Say" && args.size() == 1) LogInfo("counter says {}", args[0]);
    else if (faults && action == "Fault" && args.size() == 1) LogError("counter fault {}", args[0]);
    else if (faults && action == "Warn" && args.size() == 1) LogWarn("counter warning {}", args[0]);
    else if (faults && action == "Quit") Engine::Get().Quit(0);
    else return false;
    return true;
  }
  bool DriverGet(const std::string& name, std::string& out) const override {
    if (name != "clicks") return false;
    out = std::to_string(clicks);
    return true;
  }
};

// Records how drags on it go: the delta of the first drag frame, when it was pressed and when the
// drag ended.
class DragProbe : public Component,
                  public IInitializePotentialDragHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler {
 public:
  std::vector<Vec2> beginDeltas;
  int pressedFrame = -1, endedFrame = -1;
  void OnInitializePotentialDrag(PointerEventData&) override { pressedFrame = Time::frameCount; }
  void OnBeginDrag(PointerEventData& e) override { beginDeltas.push_back(e.delta); }
  void OnDrag(PointerEventData&) override {}
  void OnEndDrag(PointerEventData&) override { endedFrame = Time::frameCount; }
};

// The engine as the game runs it (window, input, UI, physics and the driver), headless.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetQuiet(true);
    out = fs::temp_directory_path() / ("yl_drive_" + std::to_string(::getpid()));
    fs::create_directories(out);
    logId = Logger::AddListener([this](LogType t, const std::string& m, const std::string&) {
      if (t == LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    Logger::RemoveListener(logId);
    Engine::Get().Shutdown();
    fs::remove_all(out);
  }
  // Starts the systems; `scene` is loaded from the data folder when given.
  DriverSystem* Start(const std::string& scene = "") {
    EngineOptions o;
    o.headless = true;
    o.dataDir = YENLO_DATA_DIR;
    o.saveDir = out.string();
    Engine::Get().Configure(o);
    World::Get().Reset();
    Time::Reset();
    Engine::Get().AddSystem(std::make_unique<RenderSystem>());
    auto d = std::make_unique<DriverSystem>();
    DriverSystem* drv = d.get();
    Engine::Get().AddSystem(std::move(d));
    Engine::Get().AddSystem(std::make_unique<InputSystem>());
    Engine::Get().AddSystem(std::make_unique<UISystem>());
    Engine::Get().AddSystem(std::make_unique<PhysicsSystem>());
    if (!scene.empty()) EXPECT_TRUE(World::Get().LoadSceneNow(scene));
    return drv;
  }
  // Runs frames until the engine quits (or the limit); returns the exit code.
  int Run(int maxFrames = 3000) {
    for (int i = 0; i < maxFrames && !Engine::Get().QuitRequested(); ++i) Engine::Get().Frame(1.f / 60.f);
    return Engine::Get().QuitRequested() ? Engine::Get().ExitCode() : -1;
  }
  // A canvas with a button that counts its clicks.
  Counter* ButtonScene() {
    auto* c = GameObject::Create("Canvas");
    c->AddComponent<Canvas>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* b = GameObject::Create("Button", c->transform());
    auto* rt = b->AddComponent<RectTransform>();
    rt->sizeDelta = {300, 120};
    b->AddComponent<Image>();
    auto* counter = b->AddComponent<Counter>();
    b->AddComponent<Button>()->onClick += [counter] { ++counter->clicks; };
    return counter;
  }
  // A second counting button beside the first, and a draggable square below them.
  Counter* AddButton(const std::string& name, Vec2 at) {
    std::string err;
    auto* b = GameObject::Create(name, DriverSystem::FindObject("Canvas", err)->transform());
    auto* rt = b->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 120};
    rt->anchoredPosition = at;
    b->AddComponent<Image>();
    auto* counter = b->AddComponent<Counter>();
    b->AddComponent<Button>()->onClick += [counter] { ++counter->clicks; };
    return counter;
  }
  fs::path out;
  std::vector<std::string> errors;
  int logId = 0;
};

TEST_F(DriverTest, TapsReachTheGameThroughTheInputQueue) {
  DriverSystem* drv = Start();
  Counter* counter = ButtonScene();
  std::string err;
  ASSERT_TRUE(drv->Load("wait frames 1\ntap Button\n  # a comment\n\ntap Canvas/Button\nwait frames 2\n"
                        "expect field Button clicks 2\nexpect field Button Counter.clicks 2\nquit 0\n",
                        "taps", err))
      << err;
  EXPECT_EQ(Run(), 0) << drv->FailureMessage();
  EXPECT_EQ(counter->clicks, 2);
  EXPECT_FALSE(drv->Failed());
}

TEST_F(DriverTest, AFailedExpectationNamesTheLineAndQuitsWithOne) {
  DriverSystem* drv = Start();
  ButtonScene();
  std::string err;
  ASSERT_TRUE(drv->Load("wait frames 1\n\nexpect field Button clicks 5\nlog never\n", "counts.drive", err));
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(drv->Failed());
  EXPECT_NE(drv->FailureMessage().find("counts.drive:3:"), std::string::npos) << drv->FailureMessage();
  EXPECT_NE(drv->FailureMessage().find("\"0\""), std::string::npos) << drv->FailureMessage();
}

TEST_F(DriverTest, DumpIntoAMissingFolderAndLoadOfAMissingSceneFailTheRun) {
  const std::pair<std::string, const char*> cases[] = {
      {"dump " + (out / "no/such/folder/h.json").string() + "\n", "no folder"},
      {"load NoSuchSceneAnywhere\n", "NoSuchSceneAnywhere.json: No such file"},
  };
  for (auto& [script, why] : cases) {
    SCOPED_TRACE(script);
    DriverSystem* drv = Start();
    ButtonScene();
    std::string err;
    ASSERT_TRUE(drv->Load("wait frames 1\n" + script + "wait frames 2\nquit 0\n", "gaps", err)) << err;
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(drv->FailureMessage().find(why), std::string::npos) << drv->FailureMessage();
    EXPECT_FALSE(fs::exists(out / "no"));
    Engine::Get().Shutdown();
  }
}

TEST_F(DriverTest, AWaitThatTimesOutFails) {
  DriverSystem* drv = Start();
  ButtonScene();
  std::string err;
  ASSERT_TRUE(drv->Load("wait until exists Nothing timeout 0.5\n", "wait", err));
  int frames = 0;
  while (!Engine::Get().QuitRequested() && frames < 200) {
    Engine::Get().Frame(1.f / 60.f);
    ++frames;
  }
  EXPECT_EQ(Engine::Get().ExitCode(), 1);
  EXPECT_GE(frames, 30);  // it waited half a second of frames first
  EXPECT_LE(frames, 35);
  EXPECT_NE(drv->FailureMessage().find("timed out"), std::string::npos);
}

TEST_F(DriverTest, BadScriptsAreRefusedBeforeAnythingRuns) {
  DriverSystem* drv = Start();
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"tap 10\n", "X and Y"},
      {"wait soon\n", "number"},
      {"key press NoSuchKey\n", "unknown key"},
      {"jump 3\n", "unknown command"},
      {"tap Button finger 12\n", "finger"},
      {"log \"unclosed\n", "quote"},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(drv->Load(std::string("wait 1\n") + c.text, "bad.drive", err)) << c.text;
    EXPECT_NE(err.find("bad.drive:2:"), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST_F(DriverTest, AmbiguousNamesNeedAPath) {
  Start();
  GameObject::Create("Twin");
  GameObject::Create("Twin");
  auto* p = GameObject::Create("Parent");
  GameObject::Create("Twin", p->transform());
  std::string err;
  EXPECT_EQ(DriverSystem::FindObject("Twin", err), nullptr);
  EXPECT_NE(err.find("3 objects"), std::string::npos);
  EXPECT_NE(DriverSystem::FindObject("Parent/Twin", err), nullptr);
}

TEST_F(DriverTest, KeysAndPadReachTheNamedButtons) {
  DriverSystem* drv = Start();
  std::string err;
  ASSERT_TRUE(drv->Load("key down Return\nwait frames 1\nkey up Return\npad press a\nwait frames 3\nquit\n", "keys", err));
  int submits = 0;
  for (int i = 0; i < 20 && !Engine::Get().QuitRequested(); ++i) {
    Engine::Get().Frame(1.f / 60.f);
    if (Input::GetButtonDown("Submit")) ++submits;
  }
  EXPECT_EQ(submits, 2);
}

TEST_F(DriverTest, SandboxWidgetsScriptRunsWithScreenshotsAndDump) {
  if (!fs::exists(fs::path(YENLO_DATA_DIR) / "scenes" / "sandbox.json")) GTEST_SKIP() << "no cooked sandbox scene";
  DriverSystem* drv = Start("sandbox");
  auto text = std::ifstream(fs::path(YENLO_SOURCE_DIR) / "tests/play/sandbox_ui.drive");
  std::string script((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  // Pictures go to our folder.
  std::string cwd = fs::current_path();
  fs::current_path(out);
  std::string err;
  ASSERT_TRUE(drv->Load(script, "sandbox_ui.drive", err)) << err;
  int code = Run();
  fs::current_path(cwd);
  EXPECT_EQ(code, 0) << drv->FailureMessage();
  EXPECT_TRUE(fs::exists(out / "sandbox_ui_start.png"));
  EXPECT_TRUE(fs::exists(out / "sandbox_ui_end.png"));
  auto dump = nlohmann::json::parse(std::ifstream(out / "sandbox_ui.json"));
  EXPECT_FALSE(dump["scenes"].empty());
  if (const char* keep = std::getenv("YL_KEEP_DRIVE_OUTPUT"))
    for (auto* f : {"sandbox_ui_start.png", "sandbox_ui_end.png", "sandbox_ui.json"})
      fs::copy_file(out / f, fs::path(keep) / f, fs::copy_options::overwrite_existing);
}

TEST_F(DriverTest, EachTapInARowPressesAndReleasesOnItsOwnTarget) {
  for (std::string finger : {"", " finger 0"}) {
    Engine::Get().Shutdown();
    DriverSystem* drv = Start();
    Counter* middle = ButtonScene();
    Counter* left = AddButton("Left", {-400, 0});
    Counter* right = AddButton("Right", {400, 0});
    std::string err;
    ASSERT_TRUE(drv->Load("wait frames 1\ntap Left" + finger + "\ntap Right" + finger + "\ntap Left" + finger +
                              "\ntap 20 20" + finger + "\ntap Button" + finger + "\nwait frames 2\nquit\n",
                          "row", err))
        << err;
    EXPECT_EQ(Run(), 0) << drv->FailureMessage();
    EXPECT_EQ(left->clicks, 2) << "taps with" << finger;
    EXPECT_EQ(right->clicks, 1) << "taps with" << finger;
    EXPECT_EQ(middle->clicks, 1) << "taps with" << finger;
  }
}

// Upward strokes that start on the square right after a tap elsewhere: each must press on the
// square, begin its drag moving up (screen y grows down) and take its whole duration.
TEST_F(DriverTest, StrokesAfterATapBeginUpwardOnTheirStartAndKeepTheirDuration) {
  struct Case {
    const char* stroke;
    int frames;  // from the press to the end of the drag
  } cases[] = {
      {"drag Square 640 100 steps 4", 30},
      {"drag Square 640 100 steps 4 finger 0", 30},
      {"drag Square 640 100 0.25 finger 3", 15},
      {"swipe Square 0 -300 steps 5 finger 1", 9},
      {"swipe Square 0 -300 0.3", 18},
  };
  for (auto& c : cases) {
    Engine::Get().Shutdown();
    DriverSystem* drv = Start();
    ButtonScene();
    std::string err;
    auto* sq = GameObject::Create("Square", DriverSystem::FindObject("Canvas", err)->transform());
    auto* rt = sq->AddComponent<RectTransform>();
    rt->sizeDelta = {60, 60};
    rt->anchoredPosition = {0, -250};
    sq->AddComponent<Image>();
    auto* probe = sq->AddComponent<DragProbe>();
    std::string finger = std::string(c.stroke).find("finger") != std::string::npos ? " finger 2" : "";
    ASSERT_TRUE(drv->Load("wait frames 1\ntap 100 100" + finger + "\n" + c.stroke + "\nwait frames 2\nquit\n", "stroke", err))
        << err;
    EXPECT_EQ(Run(), 0) << drv->FailureMessage();
    ASSERT_EQ(probe->beginDeltas.size(), 1u) << c.stroke;
    EXPECT_LT(probe->beginDeltas[0].y, 0) << c.stroke;
    EXPECT_NEAR(probe->beginDeltas[0].x, 0, 0.01) << c.stroke;
    EXPECT_NEAR(probe->endedFrame - probe->pressedFrame, c.frames, 3) << c.stroke;
  }
}

// The first finger down also drives the mouse; lifting the fingers must let the mouse go, or a
// later mouse press is swallowed and code watching the mouse button thinks it is held for good.
TEST_F(DriverTest, LiftedFingersLetTheSimulatedMouseGo) {
  for (std::string fingers : {"tap 100 100 finger 0\n",
                              "down Button finger 1\nswipe 100 600 0 -300 0.05 finger 0\nup 200 100 finger 1\n"}) {
    Engine::Get().Shutdown();
    DriverSystem* drv = Start();
    Counter* counter = ButtonScene();
    std::string err;
    ASSERT_TRUE(drv->Load("wait frames 1\n" + fingers + "wait frames 2\nexpect field Button clicks 0\ntap Button\nwait frames 2\nquit\n",
                          "fingers", err))
        << err;
    int held = 0;
    for (int i = 0; i < 300 && !Engine::Get().QuitRequested(); ++i) {
      Engine::Get().Frame(1.f / 60.f);
      if (Input::touchCount() == 0 && Input::GetMouseButton(0)) ++held;
    }
    EXPECT_EQ(Engine::Get().ExitCode(), 0) << drv->FailureMessage();
    EXPECT_EQ(counter->clicks, 1) << fingers;
    EXPECT_LE(held, 1) << "frames with the mouse held and no finger down after\n" << fingers;
  }
}

// "offset DX DY" moves an object target by screen pixels (y down), at both ends of a stroke too.
TEST_F(DriverTest, OffsetsMoveObjectTargetsOnScreen) {
  DriverSystem* drv = Start();
  Counter* counter = ButtonScene();
  std::string err;
  ASSERT_TRUE(drv->Load("wait frames 1\n"
                        "tap Button offset 0 -60\n"    // above the button (80 px high on screen)
                        "tap Button offset 60 30\n"    // inside, off its centre
                        "down Button offset -30 -20\n"
                        "wait frames 1\n",
                        "offsets", err))
      << err;
  for (int i = 0; i < 20 && drv->Running(); ++i) Engine::Get().Frame(1.f / 60.f);
  EXPECT_FALSE(drv->Failed()) << drv->FailureMessage();
  EXPECT_EQ(counter->clicks, 1);
  Vec2 centre;
  ASSERT_TRUE(DriverSystem::ScreenPositionOf(DriverSystem::FindObject("Button", err), centre, err));
  EXPECT_NEAR(Input::mousePosition().x, centre.x - 30, 0.01);
  EXPECT_NEAR(Input::mousePosition().y, centre.y - 20, 0.01);

  for (const char* bad : {"tap Button offset 3\n", "tap Button offset up 3\n", "drag Button offset 1 2\n"}) {
    EXPECT_FALSE(drv->Load(bad, "bad", err)) << bad;
  }
  EXPECT_FALSE(drv->Load("tap Button offset 3\n", "bad", err));
  EXPECT_NE(err.find("offset"), std::string::npos) << err;
}

// "call" runs a scene-wired action; "log" conditions look at what was logged since the script
// started or since the last "log mark".
TEST_F(DriverTest, CallRunsActionsAndLogExpectationsSeeTheirLines) {
  DriverSystem* drv = Start();
  Counter* counter = ButtonScene();
  LogInfo("counter says early");  // before the script: not seen
  std::string err;
  ASSERT_TRUE(drv->Load("call Button Add 3\n"
                        "call Canvas/Button Say \"hello there\"\n"
                        "expect log \"says hello\"\n"
                        "expect nolog \"says early\"\n"
                        "log mark\n"
                        "expect nolog \"says hello\"\n"
                        "call Button Say again\n"
                        "wait until log again timeout 1\n"
                        "call Button SetActive false\n"
                        "expect inactive Button\n"
                        "expect log \"says hello\"\n"
                        "log never\n",
                        "calls.drive", err))
      << err;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(counter->clicks, 3);
  EXPECT_NE(drv->FailureMessage().find("calls.drive:11:"), std::string::npos) << drv->FailureMessage();

  for (auto [script, says] : {std::pair{"call Button Jump\n", "no component of Button handles \"Jump\""},
                              std::pair{"call Nobody Add 1\n", "no object named"}}) {
    Engine::Get().Shutdown();
    drv = Start();
    ButtonScene();
    ASSERT_TRUE(drv->Load(script, "call", err)) << err;
    EXPECT_EQ(Run(), 1) << script;
    EXPECT_NE(drv->FailureMessage().find(says), std::string::npos) << drv->FailureMessage();
  }
  EXPECT_FALSE(drv->Load("call Button\n", "bad", err));
  EXPECT_FALSE(drv->Load("expect log\n", "bad", err));
}

// A script split over files: includes are read relative to the file that names them, macros take
// their arguments as words, "if" picks a branch by a variable and "pointer touch" makes finger 0
// the pointer of lines that name none.
TEST_F(DriverTest, IncludedMacrosExpandWithTheirArgumentsAndThePlatformsBranch) {
  fs::create_directories(out / "lib");
  std::ofstream(out / "lib/press.drive") << "# presses a named button\n"
                                            "macro press WHO TIMES\n"
                                            "call ${WHO} Add TIMES\n"
                                            "tap WHO\n"
                                            "end\n"
                                            "if ${platform} = phone\n"
                                            "pointer touch\n"
                                            "end\n";
  std::ofstream(out / "lib/twice.drive") << "include press.drive\n"
                                            "macro twice WHO\n"
                                            "press WHO 1\n"
                                            "press WHO 1\n"
                                            "end\n";
  for (std::string platform : {"desktop", "phone"}) {
    Engine::Get().Shutdown();
    DriverSystem* drv = Start();
    EngineOptions o = Engine::Get().Options();
    o.platform = platform;
    Engine::Get().Configure(o);
    Counter* counter = ButtonScene();
    std::string err;
    // The library comes twice (directly and through twice.drive): its macros are the same ones.
    ASSERT_TRUE(drv->Load("include lib/press.drive\ninclude lib/twice.drive\nwait frames 1\n"
                          "twice Button\npress Button 10\nwait frames 2\n"
                          "expect field Button clicks 15\nquit\n",
                          (out / "main.drive").string(), err))
        << err;
    int fingers = 0;
    for (int i = 0; i < 300 && !Engine::Get().QuitRequested(); ++i) {
      Engine::Get().Frame(1.f / 60.f);
      fingers += Input::touchCount();
    }
    EXPECT_EQ(Engine::Get().ExitCode(), 0) << drv->FailureMessage();
    EXPECT_EQ(counter->clicks, 15) << platform;  // 12 added, 3 tapped
    if (platform == "phone") EXPECT_GT(fingers, 0);
    else EXPECT_EQ(fingers, 0);
  }
}

// Mistakes in composed scripts stop the load and name where: the file and line in the included
// file, the call and the line of the macro's body.
TEST_F(DriverTest, CompositionMistakesNameTheFileAndLineOfBothEnds) {
  DriverSystem* drv = Start();
  std::ofstream(out / "bad_body.drive") << "macro hop WHERE\n"
                                           "tap WHERE\n"
                                           "jump WHERE\n"
                                           "end\n";
  std::ofstream(out / "broken.drive") << "wait 1\nwait soon\n";
  std::ofstream(out / "a.drive") << "include b.drive\n";
  std::ofstream(out / "b.drive") << "include a.drive\n";
  std::ofstream(out / "self.drive") << "macro loop\nloop\nend\n";
  std::string main = (out / "main.drive").string();
  // Ten calls a level, seven levels: ten million lines from a few hundred bytes.
  std::string tenfold = "macro m0\nwait 1\nend\n";
  for (int k = 1; k <= 7; ++k) {
    tenfold += "macro m" + std::to_string(k) + "\n";
    for (int n = 0; n < 10; ++n) tenfold += "m" + std::to_string(k - 1) + "\n";
    tenfold += "end\n";
  }
  tenfold += "m7\n";
  std::string deep;
  for (int k = 0; k < 100; ++k) deep += "if a = a\n";
  deep += "wait 1\n";
  for (int k = 0; k < 100; ++k) deep += "end\n";
  struct Case {
    std::string text;
    std::vector<std::string> says;
  } cases[] = {
      {tenfold, {"in macro m7", "expands to more than"}},
      {deep, {"main.drive:", "nest more than"}},
      {"wait 1\ninclude broken.drive\n", {"broken.drive:2:", "number"}},
      {"include nowhere.drive\n", {"main.drive:1:", "cannot read"}},
      {"include a.drive\n", {"include cycle", "a.drive -> ", "b.drive -> "}},
      {"include bad_body.drive\n\nhop Button\n", {"main.drive:3: in macro hop (", "bad_body.drive:3):", "unknown command \"jump\""}},
      {"include bad_body.drive\nhop\n", {"main.drive:2:", "macro hop (defined at ", "bad_body.drive:1) takes 1 word: WHERE, not 0"}},
      {"include self.drive\nloop\n", {"calls itself"}},
      {"macro tap X\nend\n", {"is a command"}},
      {"macro m\nwait 1\n", {"main.drive:1:", "has no end"}},
      {"wait 1\nend\n", {"main.drive:2:", "without"}},
      {"if ${nothing} = 1\nend\n", {"unknown variable \"nothing\""}},
      {"if a b\nend\n", {"usage: if"}},
      {"macro m\nend\nmacro m\nend\n", {"main.drive:3:", "already defined at", "main.drive:1"}},
      // A branch that is not taken is still checked.
      {"if ${platform} = nowhere\nwait soon\nend\n", {"main.drive:2:", "number"}},
      {"allow error\n", {"usage: allow error"}},
      {"pointer pen\n", {"pointer touch"}},
      {"wait frames 1e30\n", {"at most 1000000000"}},
      {"quit 1e30\n", {"0 to 255"}},
  };
  for (auto& c : cases) {
    std::string err;
    EXPECT_FALSE(drv->Load(c.text, main, err)) << c.text;
    for (auto& s : c.says) EXPECT_NE(err.find(s), std::string::npos) << c.text << "\n  gave: " << err << "\n  want: " << s;
  }
}

// Error lines fail a run unless the script announced them before they came; an expected one that
// never comes fails it too, as does a game that quits on its own after an unannounced one.
TEST_F(DriverTest, UnannouncedErrorLinesFailTheRun) {
  struct Case {
    const char* script;
    int code;
    const char* says;  // in the failure
    const char* atBoot = nullptr;  // logged after the load, before the first frame (as the first scene does)
  } cases[] = {
      {"call Button Fault one\nwait frames 1\n", 1, "fault one"},
      // Announced at the head of the script, it covers the boot too; later is too late for it.
      {"expect error \"boot fault\"\nwait frames 1\n", 0, "", "a boot fault"},
      {"allow error other\n# the boot\nallow error boot\nwait frames 1\nquit\n", 0, "", "a boot fault"},
      {"wait frames 1\nexpect error \"boot fault\"\nwait frames 1\n", 1, "a boot fault", "a boot fault"},
      {"call Button Fault one\nquit 0\n", 1, "did not announce"},
      {"allow error \"fault o\"\ncall Button Fault one\ncall Button Fault one\nwait frames 1\n", 0, ""},
      {"expect error \"fault one\"\ncall Button Fault one\nquit\n", 0, ""},
      {"expect error \"fault two\"\ncall Button Fault one\nwait frames 1\n", 1, "fault one"},
      {"expect error \"fault two\"\nwait frames 1\n", 1, "\"fault two\" expected at errors.drive:1 was never logged"},
      // Announced after it came is too late.
      {"call Button Fault one\nallow error \"fault one\"\nwait frames 1\n", 1, "fault one"},
      // A warning is no error.
      {"call Button Warn one\nwait frames 1\n", 0, ""},
      {"call Button Fault one\ncall Button Quit\nwait frames 5\nlog never\n", 1, "did not announce"},
  };
  for (auto& c : cases) {
    Engine::Get().Shutdown();
    DriverSystem* drv = Start();
    Counter* counter = ButtonScene();
    counter->faults = true;
    std::string err;
    ASSERT_TRUE(drv->Load(c.script, "errors.drive", err)) << err;
    if (c.atBoot) LogError("{}", c.atBoot);
    EXPECT_EQ(Run(), c.code) << c.script << drv->FailureMessage();
    EXPECT_NE(drv->FailureMessage().find(c.says), std::string::npos) << c.script << "\n" << drv->FailureMessage();
  }
}

// The game adds commands: setup ones run at load, before anything else, and only at the top.
TEST_F(DriverTest, GameCommandsRunAtLoadOrInTurn) {
  static std::vector<std::string> seen;
  seen.clear();
  DriverSystem::RegisterCommand("plant", {.usage = "plant FILE", .minArgs = 1, .maxArgs = 1, .setup = true,
                                         .run = [](const DriverCommandCall& c) {
                                           if (c.args[0] == "bad") throw std::runtime_error("no such seed");
                                           seen.push_back(c.File(0));
                                         }});
  DriverSystem::RegisterCommand("note", {.usage = "note TEXT", .minArgs = 1, .maxArgs = 1,
                                         .run = [](const DriverCommandCall& c) { seen.push_back(c.args[0]); }});
  EXPECT_FALSE(DriverSystem::RegisterCommand("tap", {}));
  EXPECT_FALSE(DriverSystem::RegisterCommand("plant", {}));
  DriverSystem* drv = Start();
  std::string err, main = (out / "main.drive").string();
  ASSERT_TRUE(drv->Load("# first\nplant one.json\nnote hello\nquit\n", main, err)) << err;
  EXPECT_EQ(seen, std::vector<std::string>{(out / "one.json").string()});  // before any frame
  EXPECT_EQ(Run(), 0) << drv->FailureMessage();
  EXPECT_EQ(seen, (std::vector<std::string>{(out / "one.json").string(), "hello"}));

  EXPECT_FALSE(drv->Load("plant bad\n", main, err));
  EXPECT_NE(err.find("main.drive:1: no such seed"), std::string::npos) << err;
  EXPECT_FALSE(drv->Load("note hi\nplant one.json\n", main, err));
  EXPECT_NE(err.find("before the script's other commands"), std::string::npos) << err;
  EXPECT_FALSE(drv->Load("note\n", main, err));
  EXPECT_NE(err.find("usage: note TEXT"), std::string::npos) << err;
}
