#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// The drives a file browser offers: the root file system, removable and
// manually mounted media (under /media, /mnt and /run/media), other block
// device file systems outside the system's folders, and network shares,
// read from the kernel's mount table; only those the user can open.
struct MountPoint {
  std::string root;
  // The share name of a network mount, else the volume label, else a
  // generic "Network Drive", "Optical Drive" or "Local Drive".
  std::string label;
  // The label, two blanks and the root, or the root alone without a label.
  std::string text() const { return label.empty() ? root : label + "  " + root; }
};

// Lines in the form of /proc/self/mounts; labelsByDevice maps a device path
// to its volume label; isReadable tells whether the user can open a mount
// point. A mount point mounted twice is listed once, in the place of its
// first mount, with its last mount's label.
std::vector<MountPoint> parseMountTable(std::istream& table, const std::map<std::string, std::string>& labelsByDevice,
                                        const std::function<bool(const std::string&)>& isReadable);
// Whether the path is a folder the user may list and enter.
bool isReadableFolder(const std::string& path);
// The volume labels of /dev/disk/by-label, by canonical device path.
std::map<std::string, std::string> readVolumeLabels();
// The mount points of this process; empty when the table cannot be read.
std::vector<MountPoint> listMountPoints();
