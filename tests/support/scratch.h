// Real files for the tests: a fresh folder of their own, a sample picture copied into it, the
// bytes of a file read back as they are on disk, and what a folder holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the test's temporary folder; "" when none could be made.
std::string MakeScratchFolder();
// Copies a sample picture into folder under a name (the sample's own when as is empty).
bool CopySample(const std::string& folder, const std::string& sample, const std::string& as = "");
std::string FileBytes(const std::string& path);  // "" when it cannot be read
bool PutFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);  // a new file of them
void RemoveScratchFolder(const std::string& folder);  // with all in it, read-only parts too
// The names in folder, sorted, a symbolic link's as "NAME -> TARGET": what a run created,
// replaced or left behind.
std::vector<std::string> FolderListing(const std::string& folder);
// The same for every path below folder, relative to it, a folder's ending in '/'; links are not
// followed.
std::vector<std::string> TreeListing(const std::string& folder);
