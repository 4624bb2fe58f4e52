// Yenlo: flags, then the engine starts the boot scene.
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("Usage: yenlo [options]\n%s", yl::EngineOptions::Usage().c_str());
      return 0;
    }
  }
  yl::EngineOptions opt;
  std::string error;
  if (!opt.Parse(argc, argv, error)) {
    std::fprintf(stderr, "yenlo: %s\n%s", error.c_str(), yl::EngineOptions::Usage().c_str());
    return 2;
  }
  if (!opt.extra.empty()) {
    std::fprintf(stderr, "yenlo: unknown option %s\n%s", opt.extra[0].c_str(), yl::EngineOptions::Usage().c_str());
    return 2;
  }
  auto& engine = yl::Engine::Get();
  engine.Configure(opt);
  yl::SystemRegistry::CreateAll();
  return engine.Run();
}
