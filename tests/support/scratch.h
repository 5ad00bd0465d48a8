// Real files for the tests: a fresh folder of their own, a sample picture copied into it, and
// the bytes of a file, read back as they are on disk.
#pragma once
#include <string>

// A fresh empty folder under the test's temporary folder; "" when none could be made.
std::string MakeScratchFolder();
// Copies a sample picture into folder under a name (the sample's own when as is empty).
bool CopySample(const std::string& folder, const std::string& sample, const std::string& as = "");
std::string FileBytes(const std::string& path);  // "" when it cannot be read
void RemoveScratchFolder(const std::string& folder);  // with all in it, read-only parts too
