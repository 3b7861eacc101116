// Test support for the tests that run decks with outside tools (OPM Flow and
// its summary reader): a finished model run, a scratch folder per case, a
// file's text, a tool looked up on PATH and a shell command with a bound on
// its time.
// Header-only: the including test links the model and properties.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>

#include "files/textfile.h"
#include "model/parameters.h"
#include "model/runcontrol.h"
#include "model/state.h"
#include "properties/properties.h"
#include "tests/support/scratchdir.h"

// A finished run of the model at its start-up defaults, changed by `adjust`.
inline void RunModel(const std::function<void()>& adjust = {}) {
  SetStartupModelDefaults();
  if (adjust) adjust();
  SetRunHooks(RunHooks{});
  SetPropertyPass(ComputeColumnsProperties);
  ASSERT_EQ(PrepareRun(), 1);
  ASSERT_EQ(WaveBaseTest(), 1);
  ASSERT_EQ(PrepareRun(), 1);
  SimulateRun();
  ASSERT_EQ(gSimDone.load(), 1);
}

// The second deck case of the flow tests: other wells and a shorter run
// with a faster sea-level cycle.
inline void SecondDeckCase() {
  gParams.end_of_tms = 1000000;
  gParams.wavelength_sl = 250000;
  gParams.wellpositions[0] = 48;
  gParams.wellpositions[1] = 52;
  gParams.wellpositions[2] = 58;
}

// An empty folder `name` in the process's scratch folder (removed at exit).
inline std::filesystem::path ScratchDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ScratchFolder()) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The whole text of a file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& path) {
  return ReadWholeFile(path.string());
}

// The full path of an executable on PATH, or "" when there is none.
inline std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// A shell command's exit status, bounded to 400 s (a flow run of the
// default deck takes a few seconds; the bound only ends a hung tool).
inline int RunCommand(const std::string& command) {
  int status = std::system(("timeout 400 " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
