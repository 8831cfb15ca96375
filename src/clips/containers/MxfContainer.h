#pragma once
// An MXF clip of the camera as a ClipContainer, on the kovamxf library; the
// picture bytes are read straight into the caller's buffer. Every failure is
// thrown as ErrorValue.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clips/containers/ClipContainer.h"
#include "clips/mxf/kovamxf.h"
#include "metadata/MetaDataEntry.h"

namespace KovaFileIO {

class DiskFileAccessorPosix;

class MxfContainer : public ClipContainer {
 public:
  // Opens the clip; an unfinished clip is recovered, from the caller's
  // recovery record when it matches the clip, else by scanning it.
  MxfContainer(const std::string& path, const kovamxf_recovery_record_t* recovery);
  ~MxfContainer() override;
  MxfContainer(const MxfContainer&) = delete;
  MxfContainer& operator=(const MxfContainer&) = delete;

  uint64_t getDuration() override;
  // The byte size of this frame's picture.
  uint64_t getFrameSize(uint64_t frame) override;
  uint32_t getMetadataSize() override { return uint32_t(lookBlock.size()); }
  // Header, frame 0's picture size and the look block.
  uint64_t getFileBufferSize() override { return kHeaderSize + frameSize + lookBlock.size(); }
  void getDimensions(uint32_t& first, uint32_t& height, uint32_t& width) override;
  void readFrameHeader(uint64_t frame, uint8_t* header) override;
  // The clip's edit rate in frames per second; 0 when the clip gives none.
  double getFrameRate();
  // The timecode component's start as a frame count, counted at base frames
  // a second (the edit rate rounded when the component names none).
  struct StartTimecode {
    uint64_t frames = 0;
    uint32_t base = 0;
    bool dropFrame = false;
  };
  // Throws when the clip's header cannot answer.
  StartTimecode getStartTimecode();
  void readMetadata(uint8_t* buffer, uint32_t size) override;
  void readFrameData(uint64_t frame, uint8_t* buffer, int64_t capacity) override;
  void readFile(uint64_t frame, uint8_t* buffer, uint64_t size) override;
  std::string getFileName() override { return path; }
  int32_t getEssenceType() override { return pictureEssence; }

  int32_t getSoundEssenceType() const { return soundEssence; }
  bool neededRecovery() const { return recovered; }
  // The record that opens the clip again without a scan; all zero when the
  // clip did not need recovery.
  void getRecoveryRecord(kovamxf_recovery_record_t& record) const { record = recoveryRecord; }
  std::vector<MetaDataEntry> getClipMetadataItems() const { return clipMetadataItems; }
  // The clip's look block as the look import of single frames takes it;
  // empty when the clip records none or the block is too large for it.
  std::vector<uint8_t> getImportLookBlock();
  // Whether the clip carries the camera maker's metadata. MXF of other tools
  // has no camera header at all; a camera clip whose header cannot be read
  // still says true, and readFrameHeader then throws.
  bool hasCameraMetadata() const { return cameraMetadata; }
  // The picture descriptor's colour matrix as a matrix coefficients code for
  // the ProRes decoder (1 BT.709, 6 BT.601, 9 BT.2020); 0 when there is none.
  int32_t getMatrixCoefficients() const { return matrixCoefficients; }
  // The library's handle and the file's descriptor, for a metadata reader
  // over the clip opened here. The frame mutex does not guard them: that
  // reader must be the container's only user while it reads.
  kovamxf_file_t* getLibraryHandle() const { return handle.get(); }
  int getFileDescriptor() const;

  static constexpr uint64_t kHeaderSize = 4096;

 private:
  struct HandleCloser {
    void operator()(kovamxf_file_t* file) const { kovamxf_close(file); }
  };
  static int64_t readCallback(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                              uint64_t size, void* user);
  void open(const kovamxf_recovery_record_t* recovery);
  int32_t recover(const kovamxf_recovery_record_t* recovery);
  // Frame n's file offset and picture size; under the frame mutex.
  void frameSpan(uint64_t frame, uint64_t& offset, uint64_t& size);
  void readExactly(uint8_t* buffer, uint64_t size);

  std::mutex frameMutex;
  std::string path;
  std::unique_ptr<DiskFileAccessorPosix> accessor;
  std::unique_ptr<kovamxf_file_t, HandleCloser> handle;
  kovamxf_recovery_record_t recoveryRecord{};
  std::vector<uint8_t> lookBlock;
  uint64_t frameSize = 0;
  int32_t pictureEssence = 0;
  int32_t soundEssence = 0;
  bool recovered = false;
  bool cameraMetadata = false;
  int32_t matrixCoefficients = 0;
  std::vector<MetaDataEntry> clipMetadataItems;
};

}  // namespace KovaFileIO
