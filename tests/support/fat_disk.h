// A FAT disk for the tests, as DOS pictures come on one: an image made by mkfs.vfat beside a
// scratch folder, mounted by the kernel where the machine lets a test mount one, else through
// FUSE with fusefat.
#pragma once
#include <string>

struct FatDisk {
    std::string image, mount;  // the image's file and the folder it is mounted on
    bool by_kernel = false;
};
// A new empty disk mounted beside folder; false, with nothing left, when none can be made and
// mounted here.
bool MountFatDisk(const std::string& folder, FatDisk& disk);
void UnmountFatDisk(const FatDisk& disk);  // and removes the image and the mount folder
