/*
 * Holds the one web client, made by Configure() or on the first Client() call. BeginFrame() pumps
 * it only if it exists, so a frame never creates it.
 */
#include "engine/web/Web.h"

#include <memory>

namespace yl {
namespace {
std::unique_ptr<WebClient>& Slot() {
  static std::unique_ptr<WebClient> c;
  return c;
}
}  // namespace

WebClient& Web::Client() {
  if (!Slot()) Slot() = std::make_unique<WebClient>();
  return *Slot();
}

void Web::Configure(WebOptions options) { Slot() = std::make_unique<WebClient>(options); }
void Web::Shutdown() { Slot().reset(); }

void WebSystem::BeginFrame() {
  if (Slot()) Slot()->Pump();
}
void WebSystem::Shutdown() { Web::Shutdown(); }

YL_REGISTER_SYSTEM(WebSystem, 70);

}  // namespace yl
