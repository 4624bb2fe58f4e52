#pragma once
// Where the start-up time goes: named steps stamped on one clock from the start of main, printed
// (with --boot-times) once the game says it has booted. Stamping is cheap and always on, so a
// step costs the same whether or not anyone asks for the table.
#include <string>
#include <string_view>
#include <vector>

namespace yl::BootTimes {

struct Step {
  std::string name;
  double atMs = 0;     // since the start
  double tookMs = 0;   // since the step before
};

// Starts the clock again and forgets the steps (main calls it first; tests between runs).
void Start();
// Stamps the end of a step. Before Start and after Finish, stamps are ignored.
void Mark(std::string_view step);
// Stamps the last step and, when printing is on, writes the table to standard error.
void Finish(std::string_view step);
// True once finished, and before the clock was ever started.
bool Finished();
const std::vector<Step>& Steps();
void SetPrint(bool on);
// The table as printed: one "boot-times: <at> ms  +<took> ms  <step>" line per step.
std::string Table();

}  // namespace yl::BootTimes
