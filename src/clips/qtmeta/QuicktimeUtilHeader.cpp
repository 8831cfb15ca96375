/*
 * Collects what a QuicktimeUtil knows about the open movie into one source object and lets a
 * short-lived builder turn it into camera header data. A source is made anew for each call, so it
 * reflects the keys, time codes and flags held at that moment. Questions about picture size,
 * fields and codec are asked only on the path that builds the header groups.
 */
#include "clips/qtmeta/QtCameraHeader.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "metadata/MetaDataGroup.h"

QtHeaderSource QuicktimeUtil::headerSource(bool withMovieStructure) {
  QtHeaderSource source(keyMap, lensKeys, timecodes, owner);
  source.verbose = verbose;
  source.useDynamicMetadata = useDynamicMetadata;
  source.extendedMetadata = extendedMetadata;
  source.dropFrame = dropFrame;
  source.korinOrVestaTiko = isKorinOrVestaTiko();
  source.recentCameraModel = isRecentCameraModel();
  // Only the lens fields depend on the version (and asking may print).
  if (useDynamicMetadata) source.dynamicMetadataVersion = getDynamicMetadataVersion();
  // The callback captures this, so the source must not be used after this object is gone.
  source.dumpFrameWord = [this](uint32_t frameWord) { dumpFrameNumberFlags(frameWord); };
  if (!withMovieStructure) return source;
  uint32_t width = 0, height = 0;
  // The answer is stored only when the query succeeds; otherwise the source keeps its default, as
  // for the two queries below.
  if (getImageDimensions(width, height)) source.imageDimensions = std::make_pair(width, height);
  std::array<unsigned char, 2> fields{};
  if (getFieldInfo(fields.data())) source.fieldInfo = fields;
  std::pair<std::string, std::string> codec;
  if (getCompressorName(codec)) source.compressorName = codec.second;
  return source;
}

void QuicktimeUtil::buildCameraHeader(const DynamicMetadataRecord& record, KovaRawMeta::KovaFileHeaderV3& header) {
  const QtHeaderSource source = headerSource(false);
  QtCameraHeader(source).buildCameraHeader(record, header);
}

void QuicktimeUtil::buildHeaderGroups(const DynamicMetadataRecord& record, const KovaRawMeta::KovaFileHeaderV3& header,
                                      uint32_t frameNumber, std::vector<MetaDataGroup>& groups) {
  const QtHeaderSource source = headerSource(true);
  QtCameraHeader builder(source);
  builder.buildHeaderGroups(record, header, frameNumber, groups);
  // Read after the build, while the local builder still exists; the key is kept here for later
  // use.
  lookLutKey = builder.getLookLutKey();
}

void QuicktimeUtil::applyFrameToCameraDevice(const DynamicMetadataRecord& record, unsigned char* block, bool drop) {
  const QtHeaderSource source = headerSource(false);
  QtCameraHeader(source).applyFrameToCameraDevice(record, block, drop);
}

void QuicktimeUtil::applyFrameToLens(const DynamicMetadataRecord& record, unsigned char* block) {
  const QtHeaderSource source = headerSource(false);
  QtCameraHeader(source).applyFrameToLens(record, block);
}
