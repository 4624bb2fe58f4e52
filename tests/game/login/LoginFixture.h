/*
 * Support for tests that run the login scene: a local HTTP server in a child process, a picture
 * generator, the scene as JSON text and the LoginTest fixture. A test usually points EnterLogin at
 * a config address, which writes and loads the scene and sets `login`. StepUntil then runs frames
 * until a condition holds, giving web transfers some real time to finish. The small readers at the
 * end look at the login state, canvas groups and save files.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/prefs/Prefs.h"
#include "engine/web/Web.h"
#include "game/platform/GameLogin.h"
#include "game/save/SaveCodec.h"
#include "tests/game/platform/SdkFixture.h"

// A real HTTP server over one folder: python3 -m http.server on 127.0.0.1 and a free port.
class HttpServer {
 public:
  // Starts the server and waits until it answers, trying up to 200 times with 25 ms between tries,
  // about 5 seconds. When that time runs out it returns all the same, and Accepts tells whether
  // the server is up.
  explicit HttpServer(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_);
    port_ = FreePort();
    pid_ = ::fork();
    // The child either becomes python3 or ends at once. _exit leaves out the exit handlers copied
    // from the test process, which must not run a second time.
    if (pid_ == 0) {
      std::string port = std::to_string(port_);
      ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1", "--directory",
               root_.c_str(), (char*)nullptr);
      ::_exit(127);
    }
    // Ready once it accepts a connection.
    for (int i = 0; i < 200 && !Accepts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ~HttpServer() {
    // pid_ is -1 when the fork failed, and kill with -1 would signal every process it may reach.
    // Waiting after the signal collects the child and makes sure the server has ended before the
    // destructor returns.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The path brings its own leading slash: Url("/a.json") gives the server address followed by
  // /a.json.
  std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  const std::filesystem::path& Root() const { return root_; }
  // Opens a connection and drops it without sending a request; it succeeds as soon as something
  // listens on the port.
  bool Accepts() const {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
  }

 private:
  // The port in the zeroed address is 0, which asks the system to choose a free one. getsockname
  // reads the choice back, and the socket is closed so that the server can bind the port itself.
  static int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }
  std::filesystem::path root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// An uncompressed picture: any pixel byte can change without making it unreadable.
inline std::string BmpBytes(int w, int h, uint8_t shade) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  // The shade goes into the red channel, so two shades give pictures of the same size with
  // different bytes.
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, shade, 90, 40));
  // The process id in the name keeps test processes running side by side from writing to the same
  // file.
  std::string path = std::filesystem::temp_directory_path() / ("yl_bmp_" + std::to_string(::getpid()) + ".bmp");
  SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  auto bytes = yl::Files::ReadText(path);
  std::filesystem::remove(path);
  return bytes ? *bytes : std::string();
}

// The login scene's working parts: groups, the notice panel and its slot, the dialog, the start
// buttons, without the logo (the login follows the short mask fade).
inline std::string LoginSceneText(const std::string& configBase) {
  // The parts refer to each other by id, so an id changed here must change in the GameLogin
  // component too. The fade and the retry delay are 0.1 seconds to keep the tests short, and
  // configBase is inserted without escaping.
  return R"({"objects":[
    {"id":"canvas","name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"}],"children":[
      {"id":"after","name":"After","components":[{"type":"RectTransform","stretch":true},{"type":"CanvasGroup"}],"children":[
        {"id":"quit","name":"Quit","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button"}]}]},
      {"id":"start","name":"Start","components":[{"type":"RectTransform","stretch":true},{"type":"CanvasGroup"}],"children":[
        {"id":"btn_start","name":"Phone Start","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button"}]},
        {"id":"btn_pc","name":"PC Start","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button"}]}]},
      {"id":"notice","name":"Notice","components":[{"type":"RectTransform","stretch":true},{"type":"CanvasGroup"}],"children":[
        {"id":"pic","name":"Picture","components":[{"type":"RectTransform"},{"type":"RawImage"}]}]},
      {"id":"dialog","name":"Dialog","components":[{"type":"RectTransform","stretch":true},{"type":"CanvasGroup"}],"children":[
        {"id":"dialog_text","name":"Text","components":[{"type":"RectTransform"},{"type":"Text"}]},
        {"id":"dialog_btn","name":"Button","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button"}]}]},
      {"id":"mask","name":"Mask","components":[{"type":"RectTransform","stretch":true},{"type":"Image","color":"#000000"}]}]},
    {"id":"login","name":"GameLogin","components":[{"type":"GameLogin","nextScene":"next","fadeDuration":0.1,
      "configBaseUrl":")" + configBase + R"(","configRetryDelay":0.1,"img_Mask":"mask","cg_AfterLogo":"after",
      "btn_Start":"btn_start","cg_Start":"start","btn_PCStart":"btn_pc","btn_PCQuit":"quit",
      "cg_NoticePanel":"notice","img_Notice":"pic","cg_Dialog":"dialog","txt_Dialog":"dialog_text",
      "btn_Dialog":"dialog_btn"}]}]})";
}

class LoginTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    // The engine may still hold a web system from an earlier test, so one is added only when none
    // is found.
    if (!yl::Engine::Get().GetSystem<yl::WebSystem>()) yl::Engine::Get().AddSystem(std::make_unique<yl::WebSystem>());
    // The scene named by nextScene in the login text, so a finished login has somewhere to go.
    Write("data/scenes/next.json", R"({"objects":[{"name":"next marker"}]})");
  }
  // Environment variables outlive a test within the process, so a simulated failure set by one
  // would reach the next. Removing a variable that was not set does no harm.
  void TearDown() override {
    ::unsetenv("YENLO_SDK_SIM_FAIL");
    SdkTest::TearDown();
  }
  // Loads the login scene as the game does: a plain load, run at the end of a frame.
  void EnterLogin(const std::string& configBase) {
    Write("data/scenes/00_2GameLogin.json", LoginSceneText(configBase));
    yl::World::Get().LoadScene("00_2GameLogin");
    Step();
    // Looked up after the step, because the load runs at the end of the frame and the component
    // does not exist before it.
    login = yl::FindObjectOfType<GameLogin>();
    ASSERT_NE(login, nullptr);
  }
  // Frames until `done` holds, at most `seconds` of game time; false on time-out.
  bool StepUntil(const std::function<bool()>& done, float seconds = 10) {
    // Counts 60 frames to a second, so the default of 10 seconds means at most 600 steps. The
    // condition is tested before each step and once more after the last.
    for (int i = 0; i < int(seconds * 60); ++i) {
      if (done()) return true;
      Step();
      // Local transfers finish within a frame or two of real time; give them a moment.
      if (yl::Web::Client().Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Gives an empty string when no login scene was entered, so LoginEnded is then false.
  std::string Field(const std::string& name) const {
    std::string v;
    if (login) login->DriverGet(name, v);
    return v;
  }
  bool LoginEnded() const { return Field("loginEnded") == "true"; }
  yl::CanvasGroup* Group(const std::string& path) const {
    auto* go = yl::World::Get().Find(path, true);
    return go ? go->GetComponent<yl::CanvasGroup>() : nullptr;
  }
  // Uses the test key and IV, so the result can stand in for a stored save file; it is empty when
  // encoding fails.
  std::string Encrypted(const GameData& d) const {
    auto b = SaveCodec::Encode(d, kSaveKey, kSaveIV);
    return b ? std::string(b->begin(), b->end()) : std::string();
  }
  // The marker text keeps an absent file apart from an empty one.
  std::string ReadFile(const std::string& path) const {
    auto t = yl::Files::ReadText(path);
    return t ? *t : std::string("<missing>");
  }
  GameLogin* login = nullptr;
};
