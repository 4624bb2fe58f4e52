/*
 * Listens to the engine log from construction to destruction and stores each line with its type,
 * under a mutex because lines can arrive from several threads.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

// Collects engine log lines for the duration of a test.
struct LogCapture {
  std::mutex mu;
  std::vector<std::pair<yl::LogType, std::string>> lines;
  int id;
  LogCapture() {
    yl::Logger::SetQuiet(true);
    id = yl::Logger::AddListener([this](yl::LogType t, const std::string& m, const std::string&) {
      std::lock_guard lk(mu);
      lines.emplace_back(t, m);
    });
  }
  ~LogCapture() { yl::Logger::RemoveListener(id); }
  std::vector<std::string> Of(yl::LogType t) {
    std::lock_guard lk(mu);
    std::vector<std::string> out;
    for (auto& [tt, m] : lines)
      if (tt == t) out.push_back(m);
    return out;
  }
  bool Has(yl::LogType t, const std::string& exact) {
    // Takes no lock itself: Of locks and returns a copy, and locking a std::mutex twice on one
    // thread is not allowed.
    for (auto& m : Of(t))
      if (m == exact) return true;
    return false;
  }
};
