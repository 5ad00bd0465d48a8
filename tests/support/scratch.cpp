/*
 * Sets up, reads back and clears away real files for the tests. The helpers that make, copy or
 * write report failure through an empty string or false, while the two listings use throwing
 * filesystem calls, so a missing folder raises an exception.
 */
#include "support/scratch.h"
#include <stdlib.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

std::string MakeScratchFolder() {
    std::string pattern = testing::TempDir() + "hdrvue_XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern itself then holds the new folder's path.
    return mkdtemp(pattern.data()) ? pattern : "";
}

bool CopySample(const std::string& folder, const std::string& sample, const std::string& as) {
    std::error_code error;
    std::filesystem::copy_file(std::string(HDRVUE_SAMPLES) + "/" + sample, folder + "/" + (as.empty() ? sample : as),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that did not open yields the end iterator at once, hence the empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool PutFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

void RemoveScratchFolder(const std::string& folder) {
    // MakeScratchFolder's failure result may be passed here unchecked.
    if (folder.empty()) return;
    std::error_code error;
    // Deleting entries needs write and search permission on the folder that holds them.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    std::filesystem::remove_all(folder, error);
}

std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink()) name += " -> " + std::filesystem::read_symlink(entry.path()).string();
        names.push_back(name);
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TreeListing(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string path = std::filesystem::relative(entry.path(), folder).string();
        // Links are tested first because is_directory follows them: a link to a folder would
        // otherwise be listed with "/".
        if (entry.is_symlink()) path += " -> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory()) path += "/";
        paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
