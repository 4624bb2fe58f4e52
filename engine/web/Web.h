#pragma once
// Web requests inside the engine loop: one client for the run, pumped at the start of every
// frame, so completions and their callbacks land on the main thread before components update.
// In a routine:  auto r = yl::Web::Get(url); co_await yl::Web::Wait(r); if (r->Succeeded()) ...
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/web/WebRequest.h"

namespace yl {

class Web {
 public:
  static WebClient& Client();
  // Replaces the client (e.g. with other limits); requests of the old one end as aborted.
  static void Configure(WebOptions options);
  static void Shutdown();
  static std::shared_ptr<WebRequest> Get(const std::string& url) { return Client().Get(url); }
  static std::shared_ptr<WebRequest> GetPicture(const std::string& url) {
    return Client().GetPicture(url);
  }
  // Awaitable in routines: resumes once the request is done.
  static Until Wait(std::shared_ptr<WebRequest> r) {
    return Until([r = std::move(r)] { return !r || r->IsDone(); });
  }
};

class WebSystem : public System {
 public:
  const char* Name() const override { return "Web"; }
  void BeginFrame() override;
  void Shutdown() override;
};

}  // namespace yl
