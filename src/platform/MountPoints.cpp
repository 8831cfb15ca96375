#include "platform/MountPoints.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>

#include <unistd.h>

namespace {

bool startsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

bool isNetworkFileSystem(const std::string& type) {
  return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "fuse.sshfs";
}

bool isOpticalFileSystem(const std::string& type) { return type == "iso9660" || type == "udf"; }

bool isUnder(const std::string& root, const std::string& folder) {
  return root == folder || startsWith(root, folder + "/");
}

// Folders the system mounts for itself; a file manager does not offer them.
bool isSystemFolder(const std::string& root) {
  static const char* const kSystemFolders[] = {"/bin",  "/boot", "/dev", "/efi", "/etc",  "/home", "/lib",
                                               "/lib32", "/lib64", "/opt", "/proc", "/root", "/run",  "/sbin",
                                               "/snap", "/srv",  "/sys", "/tmp", "/usr",  "/var"};
  if (root == "/media" || root == "/mnt") return true;
  return std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders),
                     [&root](const char* folder) { return isUnder(root, folder); });
}

bool isMediaFolder(const std::string& root) {
  return startsWith(root, "/media/") || startsWith(root, "/mnt/") || startsWith(root, "/run/media/");
}

// Mount points a file manager offers: the root, the media folders, the
// user's home and any folder the system does not keep for itself.
bool isOfferedFolder(const std::string& root) {
  return root == "/" || isMediaFolder(root) || startsWith(root, "/home/") || !isSystemFolder(root);
}

// What a user calls a drive: a network share, or a file system on a block
// device; not the kernel's and the system's own mounts (proc, tmpfs, cgroup,
// overlays) nor the system's disk images outside the media folders (snaps).
bool isDrive(const std::string& device, const std::string& root, const std::string& type) {
  if (!isOfferedFolder(root)) return false;
  if (isNetworkFileSystem(type)) return true;
  if (!startsWith(device, "/dev/")) return false;
  return !startsWith(device, "/dev/loop") || isMediaFolder(root);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The mount table writes blanks, tabs, line feeds and backslashes as "\ooo".
std::string decodeOctal(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// udev writes unsafe characters of labels as "\xHH".
std::string decodeHex(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        hexValue(name[i + 2]) >= 0 && hexValue(name[i + 3]) >= 0) {
      out += static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3]));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

// The last part of a share's address: //server/share, server:/export/dir or user@host:/dir.
std::string shareName(std::string device) {
  while (!device.empty() && (device.back() == '/' || device.back() == '\\')) device.pop_back();
  const size_t cut = device.find_last_of("/\\:");
  return cut == std::string::npos ? device : device.substr(cut + 1);
}

std::string labelOf(const std::string& device, const std::string& type,
                    const std::map<std::string, std::string>& labelsByDevice) {
  if (isNetworkFileSystem(type)) {
    const std::string share = shareName(device);
    return share.empty() ? "Network Drive" : share;
  }
  const auto found = labelsByDevice.find(device);
  if (found != labelsByDevice.end() && !found->second.empty()) return found->second;
  return isOpticalFileSystem(type) ? "Optical Drive" : "Local Drive";
}

}  // namespace

std::vector<MountPoint> parseMountTable(std::istream& table, const std::map<std::string, std::string>& labelsByDevice,
                                        const std::function<bool(const std::string&)>& isReadable) {
  std::vector<MountPoint> points;
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, root, type;
    if (!(fields >> device >> root >> type)) continue;
    device = decodeOctal(device);
    root = decodeOctal(root);
    if (!isDrive(device, root, type) || !isReadable(root)) continue;
    MountPoint point{root, labelOf(device, type, labelsByDevice)};
    const auto same = std::find_if(points.begin(), points.end(), [&root](const MountPoint& p) { return p.root == root; });
    if (same != points.end())
      *same = std::move(point);
    else
      points.push_back(std::move(point));
  }
  return points;
}

bool isReadableFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) && ::access(path.c_str(), R_OK | X_OK) == 0;
}

std::map<std::string, std::string> readVolumeLabels() {
  std::map<std::string, std::string> labels;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", error)) {
    std::error_code resolveError;
    const std::filesystem::path device = std::filesystem::canonical(entry.path(), resolveError);
    if (!resolveError) labels[device.string()] = decodeHex(entry.path().filename().string());
  }
  return labels;
}

std::vector<MountPoint> listMountPoints() {
  std::ifstream table("/proc/self/mounts");
  if (!table) return {};
  return parseMountTable(table, readVolumeLabels(), isReadableFolder);
}
