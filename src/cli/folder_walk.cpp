#include "cli/folder_walk.h"
#include <algorithm>
#include "pc/codepage.h"

// A PCX picture, a PCX clipping (a part of a picture, kept to paste) or a DCX file of PCX pages.
static bool IsPictureName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& byte : extension) byte = LowerAscii(byte);
    return extension == ".pcx" || extension == ".pcc" || extension == ".dcx";
}

FolderWalk StartWalk(const std::string& folder) {
    return {{}, false, FolderWithSeparator(folder)};
}

// The level of a folder's pictures and folders; false when it cannot be read.
static bool EnterFolder(FolderWalk& walk, const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (!ReadFolderEntries(folder, entries)) return false;
    WalkLevel level {folder, {}, 0};
    for (FolderEntry& entry : entries) {
        if (entry.folder || (entry.regular && IsPictureName(entry.name))) level.entries.push_back(std::move(entry));
    }
    // the byte order: a string's compare takes its chars as unsigned
    std::sort(level.entries.begin(), level.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    walk.levels.push_back(std::move(level));
    return true;
}

WalkStep NextInWalk(FolderWalk& walk, std::string& path) {
    if (!walk.started) {
        walk.started = true;
        if (!EnterFolder(walk, walk.root)) {
            path = walk.root.substr(0, walk.root.size() - 1);
            return WalkStep::Unreadable;
        }
    }
    while (!walk.levels.empty()) {
        WalkLevel& level = walk.levels.back();
        if (level.next == level.entries.size()) {
            walk.levels.pop_back();
            continue;
        }
        const FolderEntry& entry = level.entries[level.next++];
        path = level.folder + entry.name;
        if (!entry.folder) return WalkStep::Picture;
        if (!EnterFolder(walk, FolderWithSeparator(path))) return WalkStep::Unreadable;
    }
    return WalkStep::End;
}
