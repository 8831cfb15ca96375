#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "extractor/LookRecords.h"
#include "extractor/RenderSettingsRecord.h"

class MetaDataInterface;
class OutputFiles;
struct ExtractorSettings;

namespace CameraImageCore {
class Kova2ImageCore;
}

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// The outputs of a raw or DPX sequence after its frames: one XML look file
// per collected look, the KLF2 look exports (look file, ASC CDL, 3D LUT) of
// each collected look name from its first frame, and the DPX render-settings
// changes as a text. Look names become one safe file-name component; look
// blocks and design data are read only where they lie inside the frame file.
class SequenceOutputWriter {
 public:
  // The look exports take the settings' LUT settings.
  SequenceOutputWriter(MetaDataInterface& reporter, const ExtractorSettings& settings, OutputFiles& outputs)
      : reporter(reporter), settings(settings), outputs(outputs) {}
  SequenceOutputWriter(const SequenceOutputWriter&) = delete;
  SequenceOutputWriter& operator=(const SequenceOutputWriter&) = delete;

  void writeLookXmlFiles(const std::string& base, const std::vector<LookFileRecord>& looks);
  void exportSequenceLooks(const std::string& base, const std::map<int, LookNameRecord>& names);
  void writeRenderSettingsFile(const std::string& base);
  // Keeps a DPX frame's renderer settings when they differ from the last
  // ones kept.
  void addRenderSettings(int frameIndex, const RawConverterMetaData& block, const std::string& text);
  const std::vector<RenderSettingsRecord>& getRendererSettings() const { return rendererSettings; }
  // Forgets the settings kept, at the start of a sequence.
  void clearRenderSettings() { rendererSettings.clear(); }

 private:
  // The look-LUT block of a raw frame file into the core, with its reports.
  bool loadFrameLookBlock(std::FILE* file, const KovaRawMeta::KovaFileHeaderV3& header,
                          CameraImageCore::Kova2ImageCore& core);
  static bool readFileRange(std::FILE* file, uint64_t offset, uint64_t size, std::vector<uint8_t>& bytes);

  MetaDataInterface& reporter;
  const ExtractorSettings& settings;
  OutputFiles& outputs;
  std::vector<RenderSettingsRecord> rendererSettings;
};
