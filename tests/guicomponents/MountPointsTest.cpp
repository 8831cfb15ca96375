#include "platform/MountPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(MountPoints, BrowsableMountsWithTheirLabels) {
  std::istringstream table(
      "/dev/sda2 / ext4 rw,relatime 0 0\n"
      "proc /proc proc rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/anna/CARD_A exfat rw 0 0\n"
      "/dev/sdc1 /media/anna/USB vfat rw 0 0\n"
      "/dev/sr0 /media/cdrom0 iso9660 ro 0 0\n"
      "/dev/sr1 /run/media/anna/DISC udf ro 0 0\n"
      "//filer/grading /net/grading cifs rw 0 0\n"
      "filer:/export/dailies/ /mnt/dailies nfs4 rw 0 0\n"
      "anna@host:/ /home/anna/remote fuse.sshfs rw 0 0\n"
      "/dev/sdd1 /mnt/My\\040Disk ext4 rw 0 0\n"
      "/dev/sde1 /mnt ext4 rw 0 0\n"
      "broken line\n");
  const std::map<std::string, std::string> labels = {{"/dev/sdb1", "CARD A"}, {"/dev/sr1", "GRADE_01"}};
  std::vector<std::string> texts;
  for (const MountPoint& point : parseMountTable(table, labels)) texts.push_back(point.text());
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Local Drive  /",
                       "CARD A  /media/anna/CARD_A",
                       "Local Drive  /media/anna/USB",
                       "Optical Drive  /media/cdrom0",
                       "GRADE_01  /run/media/anna/DISC",
                       "grading  /net/grading",
                       "dailies  /mnt/dailies",
                       "Network Drive  /home/anna/remote",
                       "Local Drive  /mnt/My Disk",
                   }));
}

TEST(MountPoints, AMountPointMountedTwiceIsListedOnce) {
  std::istringstream table("/dev/sdb1 /media/x vfat rw 0 0\n/dev/sdc1 /media/x ext4 rw 0 0\n");
  const auto points = parseMountTable(table, {{"/dev/sdc1", "TOP"}});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].text(), "TOP  /media/x");
}

TEST(MountPoints, ThisMachineHasItsRoot) {
  const std::vector<MountPoint> points = listMountPoints();
  EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const MountPoint& p) { return p.root == "/"; }));
}

}  // namespace
