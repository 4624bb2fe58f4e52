/*
 * Writes a 44-byte PCM header and then 16-bit sine samples into a byte vector the caller owns,
 * repeating each value for every channel.
 */
#pragma once
// Builds small WAV files in memory so audio tests need no assets.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace yltest {

inline std::vector<uint8_t> SineWav(double seconds, int rate = 22050, int channels = 1,
                                    double hz = 440.0) {
  // Rounds down to whole frames: 0.5 s of mono at 22050 Hz gives 11025 frames and 22050 data
  // bytes.
  int64_t frames = int64_t(seconds * rate);
  uint32_t dataBytes = uint32_t(frames * channels * 2);
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
  auto put16 = [&](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i])); };
  // The RIFF size leaves out its own first 8 bytes, hence 36 plus the data.
  tag("RIFF"); put32(36 + dataBytes); tag("WAVE");
  tag("fmt "); put32(16); put16(1); put16(uint16_t(channels)); put32(uint32_t(rate));
  put32(uint32_t(rate * channels * 2)); put16(uint16_t(channels * 2)); put16(16);
  tag("data"); put32(dataBytes);
  for (int64_t i = 0; i < frames; ++i) {
    int16_t s = int16_t(std::sin(2 * M_PI * hz * double(i) / rate) * 12000);
    for (int c = 0; c < channels; ++c) put16(uint16_t(s));
  }
  return out;
}

}  // namespace yltest
