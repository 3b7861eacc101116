// Test support: a folder of this test process's own under the temporary
// folder, made on first use and removed with its files when the process
// ends, so that test binaries and builds running side by side never share a
// file name.
#pragma once
#include <string>

// The folder, ending with '/'.
const std::string& ScratchFolder();
// A path in the folder.
std::string ScratchPath(const std::string& name);
