/*
 * Tests the web client against real servers on the loopback address, covering replies, failures,
 * time and size limits, pictures and local files. A request moves forward as its client is pumped,
 * so the tests loop on Pump, or on engine frames, until it is done or a wall-clock deadline
 * passes. Two fixtures each start a python3 child for their suite and keep its pid and port in
 * statics: one serves a temp folder, the other runs a script that answers badly on purpose. Tests
 * that need other limits build their own client and must pump that one themselves.
 */
#include "engine/web/Web.h"

#include "engine/core/Files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

// Passed to posix_spawnp below; POSIX leaves it to the program to declare this variable.
extern char** environ;
namespace fs = std::filesystem;
using namespace yl;

namespace {

// Starts a python3 server that prints "... port N" once it listens; gives its pid and port.
pid_t Spawn(std::vector<const char*> argv, int* port) {
  int out[2];
  if (pipe(out) != 0) return 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard output and standard error share one pipe, so the port line is found whichever of them
  // it is printed to.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  // The spawn call needs a null-terminated list. `argv` is a copy, so the caller's list is
  // unchanged.
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The call returns an error number when it fails; pid 0 then stands for "no server", which Stop
  // ignores.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  // The parent must drop its copy of the write end. Otherwise the reads below would never see end
  // of file after the child exits, and a server that failed to start would hang the suite.
  close(out[1]);
  FILE* f = fdopen(out[0], "r");
  char line[512];
  *port = 0;
  // Ends with the port still 0 if the output closes first, which the callers assert against. The 6
  // skips the length of " port ", so "... port 8123" gives 8123.
  while (*port == 0 && fgets(line, sizeof line, f)) {
    if (const char* p = strstr(line, " port ")) *port = atoi(p + 6);
  }
  // Keep draining the server's log so it never blocks on a full pipe.
  std::thread([f] {
    char buf[512];
    // From here the thread owns `f`. Its loop ends when the server's exit closes the pipe.
    while (fgets(buf, sizeof buf, f)) {
    }
    fclose(f);
  }).detach();
  return pid;
}

void Stop(pid_t pid) {
  // Needed because kill gives pid 0 and negative pids a wider meaning: 0 would signal the test's
  // own process group.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Reaps the child, and makes sure it has exited before the caller goes on to delete the folder
  // it serves.
  waitpid(pid, nullptr, 0);
}

// A real HTTP server on 127.0.0.1 serving a temp folder (python3 -m http.server on port 0).
class WebTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("yl_web_" + std::to_string(::getpid()));
    fs::create_directories(root / "sub");
    std::ofstream(root / "hello.txt") << "hello, web";
    std::ofstream(root / "sub" / "with space.txt") << "spaced";
    std::ofstream(root / "junk.png") << "this is not a png";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<uint32_t*>(s->pixels);
    // Each row is 3 pixels of 4 bytes with no padding, so index i is the pixel (i % 3, i / 3). One
    // odd pixel in each row shows a flip or swapped channels.
    for (int i = 0; i < 6; ++i) px[i] = SDL_MapRGBA(s->format, 0, 0, 255, 255);
    px[1] = SDL_MapRGBA(s->format, 255, 0, 0, 255);  // (1,0) red
    px[5] = SDL_MapRGBA(s->format, 0, 255, 0, 128);  // (2,1) green, half transparent
    ASSERT_EQ(IMG_SavePNG(s, (root / "pic.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);

    std::string dir = root.string();
    // Port 0 lets the system pick a free port. The -u switch turns off Python's output buffering,
    // so the port line arrives at once although the output is a pipe.
    server = Spawn({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.c_str()},
                   &port);
    ASSERT_GT(port, 0) << "http server did not start";
  }
  static void TearDownTestSuite() {
    Stop(server);
    fs::remove_all(root);
  }

  // `path` starts with a slash and must already be percent-encoded.
  static std::string Http(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // A port nobody listens on.
  static int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field is still 0, so the system assigns a free one; getsockname then reads back
    // which. The socket never listens, so a connection to that port is refused.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
  }

  void Wait(const std::shared_ptr<WebRequest>& r, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Pumping is what drives the request, and the short sleep keeps the loop from spinning. Other
    // requests on the same client move forward too.
    while (!r->IsDone() && std::chrono::steady_clock::now() < end) {
      client.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal assertion in a helper leaves only the helper; the calling test carries on after it.
    ASSERT_TRUE(r->IsDone()) << r->Url() << " never finished";
  }

  static inline fs::path root;
  static inline pid_t server = 0;
  static inline int port = 0;
  // New for each test, so its pending count covers that test's requests alone.
  WebClient client;
};

uint32_t PixelAt(SDL_Surface* s, int x, int y) {
  // The pitch is in bytes, so it is divided by 4 to step in pixels; this holds only for 32-bit
  // surfaces.
  return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

}  // namespace

TEST_F(WebTest, HttpGetGivesBodyCodeAndOneCallback) {
  auto r = client.Get(Http("/hello.txt"));
  int calls = 0;
  r->OnComplete([&](WebRequest& w) {
    ++calls;
    EXPECT_EQ(&w, r.get());
  });
  EXPECT_FALSE(r->IsDone());  // completes on a later pump, never inside Get
  Wait(r);
  EXPECT_TRUE(r->Succeeded()) << r->Error();
  EXPECT_EQ(r->ResponseCode(), 200);
  EXPECT_EQ(r->Text(), "hello, web");
  EXPECT_EQ(r->Bytes().size(), 10u);
  // One more pump after completion shows that the callback is not run again.
  client.Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client.Pending(), 0);

  // Subscribing after completion still hears about it.
  int late = 0;
  r->OnComplete([&](WebRequest&) { ++late; });
  // The callback ran inside OnComplete itself, with no pump in between.
  EXPECT_EQ(late, 1);
}

TEST_F(WebTest, FailuresKeepTheirCodeAndSayWhy) {
  auto missing = client.Get(Http("/nothing-here.txt"));
  auto refused = client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x");
  auto odd = client.Get("ftp://127.0.0.1/file");
  // The three requests are already under way together, so waiting on them in turn costs no more
  // than the slowest.
  Wait(missing);
  Wait(refused);
  Wait(odd);

  EXPECT_FALSE(missing->Succeeded());
  EXPECT_EQ(missing->ResponseCode(), 404);
  EXPECT_NE(missing->Error().find("404"), std::string::npos) << missing->Error();

  EXPECT_FALSE(refused->Succeeded());
  // No HTTP reply came at all, so there is no code; the 404 above was a real answer from the
  // server.
  EXPECT_EQ(refused->ResponseCode(), 0);
  EXPECT_FALSE(refused->Error().empty());
  // The first letter is left out so that either capitalisation matches.
  EXPECT_NE(refused->Error().find("onnect"), std::string::npos) << refused->Error();

  EXPECT_FALSE(odd->Succeeded());  // only http(s) goes to the network
  EXPECT_NE(odd->Error().find("unsupported"), std::string::npos);
}

TEST_F(WebTest, SilentServerTimesOut) {
  // Listening but never answering: the connection opens, no reply comes.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The system completes connections to a listening socket by itself, so the client connects
  // although accept is never called.
  listen(s, 4);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);

  WebOptions o;
  // Far below the 10 s deadline of the loop, so the client's own timeout is what ends the request.
  o.timeoutSeconds = 0.3;
  WebClient quick(o);
  auto r = quick.Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->IsDone() && std::chrono::steady_clock::now() < end) {
    // Wait() would pump the fixture's client, not this one.
    quick.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(s);
  ASSERT_TRUE(r->IsDone());
  EXPECT_FALSE(r->Succeeded());
  EXPECT_NE(r->Error().find("imed out"), std::string::npos) << r->Error();
}

TEST_F(WebTest, LocalFilesByPathAndFileAddress) {
  auto plain = client.Get((root / "hello.txt").string());
  // The path is absolute, so the address starts with three slashes. The %20 has to be decoded to
  // find the file named with a space.
  auto url = client.Get("file://" + (root / "sub" / "with%20space.txt").string());
  auto gone = client.Get("file://" + (root / "gone.txt").string());
  auto dir = client.Get(root.string());
  for (auto* r : {&plain, &url, &gone, &dir}) Wait(*r);
  EXPECT_TRUE(plain->Succeeded());
  EXPECT_EQ(plain->Text(), "hello, web");
  EXPECT_TRUE(url->Succeeded()) << url->Error();
  EXPECT_EQ(url->Text(), "spaced");
  EXPECT_EQ(url->ResponseCode(), 200);
  EXPECT_FALSE(gone->Succeeded());
  // File requests borrow HTTP codes: 200 for a file that was read, 404 for one that is not there.
  EXPECT_EQ(gone->ResponseCode(), 404);
  // The folder exists, but a folder has no content to return, so this fails too.
  EXPECT_FALSE(dir->Succeeded());
}

TEST_F(WebTest, PicturesDecodeOverHttpAndFromFiles) {
  for (std::string addr : {Http("/pic.png"), "file://" + (root / "pic.png").string()}) {
    auto r = client.GetPicture(addr);
    Wait(r);
    ASSERT_TRUE(r->Succeeded()) << addr << ": " << r->Error();
    SDL_Surface* s = r->Picture();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 3);
    EXPECT_EQ(s->h, 2);
    uint8_t cr, cg, cb, ca;
    // Read through the surface's own format, so the check does not depend on how the decoder
    // orders the channels.
    SDL_GetRGBA(PixelAt(s, 1, 0), s->format, &cr, &cg, &cb, &ca);
    EXPECT_EQ(cr, 255);
    EXPECT_EQ(cb, 0);
    SDL_GetRGBA(PixelAt(s, 2, 1), s->format, &cr, &cg, &cb, &ca);
    EXPECT_EQ(cg, 255);
    EXPECT_EQ(ca, 128);
    // The raw bytes stay available (the notice cache compares them).
    EXPECT_EQ(r->Bytes().size(), fs::file_size(root / "pic.png"));
    // Ownership passes to the caller, who must free the surface; the request is left holding null.
    SDL_Surface* mine = r->TakePicture();
    EXPECT_EQ(r->Picture(), nullptr);
    SDL_FreeSurface(mine);
  }

  auto junk = client.GetPicture(Http("/junk.png"));
  Wait(junk);
  EXPECT_FALSE(junk->Succeeded());
  // The download itself worked, so the code stays 200 while the request fails on decoding. Callers
  // need Succeeded(), not the code alone.
  EXPECT_EQ(junk->ResponseCode(), 200);
  EXPECT_NE(junk->Error().find("not a picture"), std::string::npos) << junk->Error();
  EXPECT_EQ(junk->Picture(), nullptr);
}

TEST_F(WebTest, SizeLimitsStopLargeDownloads) {
  WebOptions o;
  o.maxPictureBytes = 40;  // the test picture is larger
  WebClient strict(o);
  auto overHttp = strict.GetPicture(Http("/pic.png"));
  auto overFile = strict.GetPicture((root / "pic.png").string());
  // The same bytes fetched as plain data must still succeed.
  auto text = strict.Get(Http("/pic.png"));  // the limit is for pictures only
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!overHttp->IsDone() || !overFile->IsDone() || !text->IsDone()) &&
         std::chrono::steady_clock::now() < end) {
    strict.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (auto* r : {&overHttp, &overFile}) {
    ASSERT_TRUE((*r)->IsDone());
    EXPECT_FALSE((*r)->Succeeded());
    // The limit applies to files read from disk as well as to downloads.
    EXPECT_NE((*r)->Error().find("limit"), std::string::npos) << (*r)->Error();
    EXPECT_EQ((*r)->Picture(), nullptr);
  }
  EXPECT_TRUE(text->Succeeded()) << text->Error();
}

TEST_F(WebTest, HostileAnswersAreRefusedBeforeTheyCostAnything) {
  // A real picture whose header then claims 20000x20000: refused from the header, by its size.
  std::string png = *Files::ReadText((root / "pic.png").string());
  std::string bomb = png;
  const unsigned char side[4] = {0x00, 0x00, 0x4E, 0x20};  // 20000
  // A PNG starts with an 8-byte signature, then the header chunk's length and type at 4 bytes
  // each, so the width is at byte 16 and the height at 20, high byte first. The chunk's checksum
  // is left as it was, yet the error expected below is the one about size.
  bomb.replace(16, 4, reinterpret_cast<const char*>(side), 4);
  bomb.replace(20, 4, reinterpret_cast<const char*>(side), 4);
  ASSERT_TRUE(Files::WriteAtomic((root / "bomb.png").string(), bomb));
  // A JPEG frame header claiming the same.
  const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11,
                                0x08, 0x4E, 0x20, 0x4E, 0x20, 0x03, 0x01, 0x11, 0x00};
  ASSERT_TRUE(Files::WriteAtomic((root / "bomb.jpg").string(), jpeg, sizeof jpeg));
  for (const char* name : {"/bomb.png", "/bomb.jpg"}) {
    SCOPED_TRACE(name);
    auto r = client.GetPicture(Http(name));
    Wait(r);
    EXPECT_FALSE(r->Succeeded());
    EXPECT_NE(r->Error().find("20000x20000 is larger than the limit"), std::string::npos) << r->Error();
    EXPECT_EQ(r->Picture(), nullptr);
  }
  // Only web addresses may come from a server.
  const std::pair<const char*, bool> addresses[] = {
      {"http://127.0.0.1/a.png", true}, {"HTTPS://host/a.png", true}, {"file:///dev/zero", false},
      {"/dev/zero", false},             {"FILE://localhost/etc/passwd", false}, {"ftp://host/a", false},
      {"", false},                      {"httpx://host", false}};
  for (auto& [url, web] : addresses) EXPECT_EQ(IsWebAddress(url), web) << url;
  // Server text is one tame line in the log.
  EXPECT_EQ(ForLog("bad\n\x1b[31mred\r"), "bad??[31mred?");
  // The limit covers the text alone; the dots come on top of it.
  EXPECT_EQ(ForLog(std::string(300, 'a'), 10), "aaaaaaaaaa...");
  // The limit counts bytes, and a character is never split: each of these takes 3 bytes in UTF-8,
  // so 4 bytes have room for one.
  EXPECT_EQ(ForLog("笔笔", 4), "笔...");
}

TEST_F(WebTest, AbortAndCallbacksThatStartRequests) {
  auto r = client.Get(Http("/hello.txt"));
  std::string seen;
  r->OnComplete([&](WebRequest& w) { seen = w.Error(); });
  // Completes the request on the spot: the callback has run and the pending count is down before
  // the next pump.
  r->Abort();
  EXPECT_TRUE(r->IsDone());
  EXPECT_EQ(seen, "aborted");
  EXPECT_EQ(client.Pending(), 0);
  client.Pump();  // nothing left behind

  // A chain: the callback of one request issues the next.
  std::shared_ptr<WebRequest> second;
  auto first = client.Get(Http("/hello.txt"));
  // This runs while the client is completing `first`, so the client has to accept a new request
  // from inside its own callback.
  first->OnComplete([&](WebRequest&) { second = client.Get(Http("/sub/with%20space.txt")); });
  Wait(first);
  ASSERT_TRUE(second);
  Wait(second);
  EXPECT_EQ(second->Text(), "spaced");
}

// Through the engine loop: a routine awaits a request that the loop pumps each frame.
TEST_F(WebTest, RoutineAwaitsARequestPumpedByTheLoop) {
  EngineOptions o;
  o.headless = true;
  Engine::Get().Configure(o);
  Engine::Get().AddSystem(std::make_unique<WebSystem>());
  std::string text;
  int frames = 0;
  // The captures live in the lambda object, not in the coroutine's frame, so `fetch` must stay
  // alive until the routine has finished. Calling a temporary lambda here would leave them
  // dangling.
  auto fetch = [&]() -> Routine {
    auto r = Web::Get(Http("/hello.txt"));
    co_await Web::Wait(r);
    // Text is set on failure as well, so the loop below ends early and the comparison shows the
    // reason.
    text = r->Succeeded() ? r->Text() : "failed: " + r->Error();
  };
  StartRoutine(nullptr, fetch());
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (text.empty() && std::chrono::steady_clock::now() < end) {
    Engine::Get().Frame(1.f / 60.f);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(text, "hello, web");
  EXPECT_GT(frames, 0);
  Web::Shutdown();
}

namespace {

// A server that trickles, floods or says nothing (hostile_server.py beside this file).
class HostileWebTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // HOSTILE_SERVER is a macro the build must supply as a string with the script's path.
    server = Spawn({"python3", "-u", HOSTILE_SERVER}, &port);
    ASSERT_GT(port, 0) << "hostile server did not start";
  }
  static void TearDownTestSuite() { Stop(server); }
  static std::string Http(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
  static inline pid_t server = 0;
  static inline int port = 0;
};

}  // namespace

TEST_F(HostileWebTest, SlowHugeAndSilentAnswersAreBoundedWithoutHoldingTheLoop) {
  // 1 MiB (1048576 bytes) for plain requests and 256 KiB (262144 bytes) for pictures.
  constexpr size_t kLimit = size_t(1) << 20, kPictureLimit = size_t(256) << 10;
  WebOptions whole;  // only the whole-transfer timeout
  whole.timeoutSeconds = 1.5;
  // Zero switches the stall check off, so a slow answer runs on until the 1.5 s timeout.
  whole.stallBytesPerSecond = 0;
  WebOptions stall;  // the stall check long before the timeout
  // Longer than the 20 s the test waits, so only the stall check can finish these requests in
  // time. The bounded client uses the same value to leave its size limits as the deciding rule.
  stall.timeoutSeconds = 60;
  stall.stallSeconds = 1;
  WebOptions bounded;
  bounded.timeoutSeconds = 60;
  bounded.maxBytes = kLimit;
  bounded.maxPictureBytes = kPictureLimit;
  struct Case {
    const char* path;
    WebOptions* options;
    bool picture;
    const char* error;
  };
  // The slow and silent paths appear twice, once for each time rule, because the error text must
  // name the rule that ended the request.
  const Case cases[] = {
      {"/trickle", &whole, false, "timed out"},      {"/trickle", &stall, false, "too slow"},
      {"/trickle-head", &whole, false, "timed out"}, {"/trickle-head", &stall, false, "too slow"},
      {"/silent", &whole, false, "timed out"},       {"/silent", &stall, false, "too slow"},
      {"/huge-length", &bounded, false, "limit"},    {"/huge-close", &bounded, false, "limit"},
      {"/huge-chunked", &bounded, false, "limit"},   {"/gzip-bomb", &bounded, false, "limit"},
      {"/huge-chunked", &bounded, true, "limit"},
  };
  WebClient wholeClient(whole), stallClient(stall), boundedClient(bounded);
  auto clientOf = [&](WebOptions* o) -> WebClient& {
    // Chosen by the address of the options object, so a case must point at one of the three above;
    // anything but the first two goes to the bounded client.
    return o == &whole ? wholeClient : o == &stall ? stallClient : boundedClient;
  };
  std::vector<std::shared_ptr<WebRequest>> requests;
  // Started together before the first pump, so the test takes about as long as its slowest case,
  // not the sum of them.
  for (const Case& c : cases)
    requests.push_back(c.picture ? clientOf(c.options).GetPicture(Http(c.path)) : clientOf(c.options).Get(Http(c.path)));

  // All at once, pumped as the game loop pumps: no single pump may wait on a server.
  using clock = std::chrono::steady_clock;
  auto end = clock::now() + std::chrono::seconds(20);
  clock::duration longest{};
  auto allDone = [&] {
    for (auto& r : requests)
      if (!r->IsDone()) return false;
    return true;
  };
  while (!allDone() && clock::now() < end) {
    for (WebClient* c : {&wholeClient, &stallClient, &boundedClient}) {
      auto t = clock::now();
      c->Pump();
      // Only the pump is timed, not the sleep, and the worst single call is kept.
      longest = std::max(longest, clock::now() - t);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A pump that sat through a silent server would last at least as long as the 1 s stall check or
  // the 1.5 s timeout.
  EXPECT_LT(std::chrono::duration<double>(longest).count(), 1.0) << "a pump waited on the server";
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    auto& r = requests[i];
    SCOPED_TRACE(std::string(c.path) + (c.picture ? " as a picture" : "") + ", expecting " + c.error);
    ASSERT_TRUE(r->IsDone()) << "never finished";
    EXPECT_FALSE(r->Succeeded());
    EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
    // Whatever was received before the cut may still be held, but not more than the limit.
    EXPECT_LE(r->Bytes().size(), c.picture ? kPictureLimit : kLimit);
    EXPECT_EQ(r->Picture(), nullptr);
  }

  // The floods were cut off near the limit, not read to their end.
  WebClient plain;
  auto stats = plain.Get(Http("/stats"));
  auto statsEnd = clock::now() + std::chrono::seconds(10);
  while (!stats->IsDone() && clock::now() < statsEnd) {
    plain.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(stats->Succeeded()) << stats->Error();
  std::string text = stats->Text();
  for (const char* path : {"/huge-length", "/huge-close", "/huge-chunked"}) {
    auto at = text.find(std::string("\"") + path + "\": ");
    // The number follows the path's two quotes, the colon and a space, hence the 4: for
    // "/huge-length", 12 characters long, it begins 16 after the match.
    long long sent = at == std::string::npos ? 0 : std::atoll(text.c_str() + at + std::strlen(path) + 4);
    // 64 MiB is far above the 1 MiB limit, because the server can push data into socket buffers
    // before it notices that the client has gone.
    EXPECT_LT(sent, 64ll << 20) << path << " was read on and on: " << text;
  }
}
