/*
 * Makes a small FAT image, mounts it by the first way that works, and later undoes both steps.
 */
#include "support/fat_disk.h"
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

bool MountFatDisk(const std::string& folder, FatDisk& disk) {
    disk = {folder + ".img", folder + ".fat", false};
    std::string make = "mkfs.vfat -C '" + disk.image + "' 1024 >/dev/null 2>&1";
    std::string kernel_mount = "mount -o loop '" + disk.image + "' '" + disk.mount + "' >/dev/null 2>&1";
    std::string fuse_mount = "fusefat -o rw+ '" + disk.image + "' '" + disk.mount + "' >/dev/null 2>&1";
    bool made = mkdir(disk.mount.c_str(), 0755) == 0 && std::system(make.c_str()) == 0;
    // Remembered because UnmountFatDisk picks its command by it: umount for the kernel's mount,
    // fusermount for the other.
    disk.by_kernel = made && std::system(kernel_mount.c_str()) == 0;
    if (disk.by_kernel || (made && std::system(fuse_mount.c_str()) == 0)) return true;
    rmdir(disk.mount.c_str());
    std::remove(disk.image.c_str());
    return false;
}

void UnmountFatDisk(const FatDisk& disk) {
    std::string unmount = (disk.by_kernel ? "umount '" : "fusermount -u '") + disk.mount + "'";
    (void)!std::system(unmount.c_str());
    // Has to follow the unmount, as rmdir refuses a folder that is still a mount point.
    rmdir(disk.mount.c_str());
    std::remove(disk.image.c_str());
}
