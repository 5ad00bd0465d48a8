// A walk through a folder named on the command line: the pictures in it and in the folders below
// it (regular files, or links to one, whose names end in ".pcx", ".pcc" or ".dcx" in any letter case), in the byte
// order of the names within each folder, each folder gone into where its name comes in that order,
// never through a link. Other files are passed over. One folder's names are held at a time for
// each level of the walk, so its memory is that of the deepest path, not of the pictures.
#pragma once
#include <string>
#include <vector>
#include "pc/files.h"

struct WalkLevel {
    std::string folder;                // the folder's path, as named or as reached, with its separator
    std::vector<FolderEntry> entries;  // its pictures and folders, sorted by name
    size_t next;                       // the next of them to take
};
struct FolderWalk {
    std::vector<WalkLevel> levels;  // the folder named first, the one being read last
    bool started;                   // the named folder has been read
    std::string root;               // the named folder's path, with its separator
};

enum class WalkStep { Picture, Unreadable, End };

// The walk from a folder named (a system path).
FolderWalk StartWalk(const std::string& folder);
// The next picture, or a folder that cannot be read (the file services' failure says why, and the
// walk goes on past it), as its path; End once every folder is done.
WalkStep NextInWalk(FolderWalk& walk, std::string& path);
