#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"

inline const std::string kFuzzKey = "kfeq7tuzr9mvbhxo";
inline const std::string kFuzzIV = "pzn5yrkacumt8lvw";

// Silences the log once; listeners are not needed while fuzzing.
inline void FuzzQuiet() {
  static bool once = [] {
    yl::Logger::SetQuiet(true);
    return true;
  }();
  (void)once;
}

// First byte even: the rest is taken as plain text and encrypted with the real key first, so the
// fuzzer reaches the parser behind the cipher; odd: the rest goes in as raw file bytes.
inline bool PlainMode(const uint8_t* data, size_t size) { return size > 0 && (data[0] & 1) == 0; }
