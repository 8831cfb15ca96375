/*
 * Checks how a mount table becomes the short list of drives a user sees, each with a name and a
 * root path. Two tests pass a literal table, labels and a folder predicate to parseMountTable, so
 * their result does not depend on the host. The last one calls listMountPoints on the running
 * machine and so checks general rules instead of exact texts.
 */
#include "platform/MountPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool anyFolder(const std::string&) { return true; }

// A desktop's mount table: the drives a user would name, among the kernel's,
// the system's and the container's own mounts.
TEST(MountPoints, OnlyWhatAUserCallsADriveWithItsLabel) {
  std::istringstream table(
      "/dev/sda2 / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "devtmpfs /dev devtmpfs rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
      "tmpfs /mnt/scratch tmpfs rw 0 0\n"
      "overlay /mnt/container overlay rw 0 0\n"
      "/dev/sda1 /boot/efi vfat rw 0 0\n"
      "/dev/sda3 /home ext4 rw 0 0\n"
      "/dev/sda4 /var/lib/docker ext4 rw 0 0\n"
      "/dev/sda2 /etc/hosts ext4 rw 0 0\n"
      "/dev/loop3 /snap/core22/1033 squashfs ro 0 0\n"
      "/dev/sdb1 /media/anna/CARD_A exfat rw 0 0\n"
      "/dev/sdc1 /media/anna/USB vfat rw 0 0\n"
      "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n"
      "/dev/sr1 /run/media/anna/DISC udf ro 0 0\n"
      "/dev/loop7 /media/anna/IMAGE iso9660 ro 0 0\n"
      "/dev/nvme1n1p1 /data ext4 rw 0 0\n"
      "/dev/sdf1 /home/anna/scans ext4 rw 0 0\n"
      "/dev/sdg1 /media/anna/LOCKED ext4 rw 0 0\n"
      "//filer/grading /net/grading cifs rw 0 0\n"
      "filer:/export/dailies/ /mnt/dailies nfs4 rw 0 0\n"
      "anna@host:/ /home/anna/remote fuse.sshfs rw 0 0\n"
      "/dev/sdd1 /mnt/My\\040Disk ext4 rw 0 0\n"
      "/dev/sde1 /mnt ext4 rw 0 0\n"
      "broken line\n");
  // Labels are keyed by device, not by mount point. A device without an entry gets a generic name,
  // and a share takes the last part of its remote path: "filer:/export/dailies/" gives "dailies",
  // while a remote path of "/" leaves "Network Drive".
  const std::map<std::string, std::string> labels = {{"/dev/sdb1", "CARD A"}, {"/dev/sr1", "GRADE_01"}};
  // Rejects one mount that otherwise resembles its listed neighbours, so its absence below comes
  // from this predicate.
  const auto readable = [](const std::string& root) { return root != "/media/anna/LOCKED"; };
  std::vector<std::string> texts;
  for (const MountPoint& point : parseMountTable(table, labels, readable)) texts.push_back(point.text());
  // The order is the table's, and the octal escape \040 in a mount path is read back as a blank.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Local Drive  /",
                       "CARD A  /media/anna/CARD_A",
                       "Local Drive  /media/anna/USB",
                       "Optical Drive  /media/cdrom0",
                       "GRADE_01  /run/media/anna/DISC",
                       "Optical Drive  /media/anna/IMAGE",
                       "Local Drive  /data",
                       "Local Drive  /home/anna/scans",
                       "grading  /net/grading",
                       "dailies  /mnt/dailies",
                       "Network Drive  /home/anna/remote",
                       "Local Drive  /mnt/My Disk",
                   }));
}

TEST(MountPoints, AMountPointMountedTwiceIsListedOnce) {
  // Both lines name the same root. The later mount covers the earlier one, so the label of
  // /dev/sdc1 is expected.
  std::istringstream table("/dev/sdb1 /media/x vfat rw 0 0\n/dev/sdc1 /media/x ext4 rw 0 0\n");
  const auto points = parseMountTable(table, {{"/dev/sdc1", "TOP"}}, anyFolder);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].text(), "TOP  /media/x");
}

TEST(MountPoints, ThisMachineOffersItsRootAndNoPseudoMount) {
  const std::vector<MountPoint> points = listMountPoints();
  EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const MountPoint& p) { return p.root == "/"; }));
  for (const MountPoint& point : points) {
    EXPECT_NE(point.root, "/proc");
    // With a start position of 0, rfind can match at the front alone, so a result of 0 means that
    // the root begins with this prefix.
    EXPECT_NE(point.root.rfind("/sys", 0), 0u) << point.root;
    EXPECT_NE(point.root.rfind("/dev", 0), 0u) << point.root;
    EXPECT_TRUE(isReadableFolder(point.root)) << point.root;
  }
  EXPECT_FALSE(isReadableFolder("/no/such/folder"));
  EXPECT_FALSE(isReadableFolder("/etc/passwd"));
}

}  // namespace
