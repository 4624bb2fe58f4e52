// Theora decoding speed: a 1280x720 film, decoded and converted to RGBA frame by frame on one
// core. The "realtime" counter is film seconds per wall second; it must stay at 2 or above.
#include "engine/video/TheoraDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Film() {
  fs::path p = fs::temp_directory_path() / "yl_bench_720p30.ogv";
  if (!fs::exists(p)) {
    fs::path tmp = p;
    tmp += ".part.ogv";
    std::string cmd =
        "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1280x720:r=30 -t 4 "
        "-pix_fmt yuv420p -c:v libtheora -q:v 7 " + tmp.string();
    if (std::system(cmd.c_str()) != 0) return {};
    fs::rename(tmp, p);
  }
  return p.string();
}

void BM_Decode720p(benchmark::State& state) {
  std::string path = Film();
  std::string err;
  auto dec = path.empty() ? nullptr : yl::TheoraDecoder::OpenFile(path, &err);
  if (!dec) {
    state.SkipWithError(("no film: " + err).c_str());
    return;
  }
  const auto& info = dec->Info();
  std::vector<uint8_t> rgba(size_t(info.width) * info.height * 4);
  int64_t frames = 0;
  for (auto _ : state) {
    dec->Rewind();
    int index = 0;
    while (dec->DecodeNext(&index)) {
      dec->ConvertRgba(rgba.data());
      ++frames;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["realtime"] =
      benchmark::Counter(double(frames) / info.fps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode720p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
