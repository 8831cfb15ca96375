/*
 * Turns one flat input into everything a camera header is built from, then builds the header and
 * its metadata groups. The flags byte sets the switches of the source, the record supplies the
 * per-frame values and the remaining bytes fill the static key map. The builder works from that
 * source, and the header it fills is then handed to the group step, so the two calls must keep
 * their order. A wrong group count or first title traps.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clips/qtmeta/QtCameraHeader.h"
#include "clips/qtmeta/QtHeaderSource.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/HeaderConstants.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The static keys the header and the key tables read, the binary blocks
// among them.
const char* const kKeys[] = {
    "com.kova.camera.CameraModel",          "com.kova.camera.look.information",
    "com.kova.camera.look.lut3d_with_cdl",  "com.kova.camera.look.video_param",
    "com.kova.camera.look.video_param_v2",  "com.apple.proapps.color.asc-cdl",
    "com.kova.camera.audio.Configuration",  "com.kova.camera.look.user_lut",
    "com.kova.camera.look.name",            "com.kova.camera.SensorFps",
    "com.kova.camera.ShutterAngle",         "com.kova.camera.UserTime",
    "com.kova.camera.UserDate",             "com.kova.camera.MirrorShutterRunning",
    "com.kova.camera.PixelAspectRatio",     "com.kova.camera.PixelAspectRatio_RAW",
    "com.kova.camera.ImageOrientation",     "com.kova.camera.CameraId",
    "com.kova.camera.CameraIndex",          "com.kova.camera.ProductionInfoLocation",
    "com.kova.camera.CameraClipName",       "com.kova.camera.LensSerialNumber",
    "com.kova.camera.UnitPreference",       "com.kova.camera.SupVersion",
    "com.kova.camera.ImageDenoising",       "com.kova.camera.NR.Strength",
    "com.kova.camera.FramelineRect1A.Left", "com.kova.camera.MasterSlave",
    "com.kova.camera.EyeIndex",             "com.kova.camera.WbTracking",
    "com.kova.camera.LdsEncFocusMin",       "com.kova.camera.CdlApplicationMode",
};

}  // namespace

// The input: a flags byte, the 268-byte dynamic record, then keys as (index
// byte, length byte, value). The header always gets built and the groups are
// always twelve, Time Code first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Shorter inputs, under 1 + 268 = 269 bytes, cannot fill the flags and the record.
  if (size < 1 + DynamicMetadataRecord::kSize) return 0;
  const uint8_t flags = data[0];
  DynamicMetadataRecord record;
  std::memcpy(record.bytes, data + 1, sizeof record.bytes);
  QtHeaderSource::KeyMap keys;
  // Each entry needs its index and length bytes, so a single byte left at the end is ignored.
  for (size_t at = 1 + sizeof record.bytes; at + 2 <= size;) {
    // The modulo maps every index byte to a key: with 32 keys, 33 picks entry 1.
    const char* key = kKeys[data[at] % std::size(kKeys)];
    // A length beyond the input is cut to what remains: 200 stated with 10 bytes left gives 10,
    // and the loop then ends.
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    // A repeated key replaces its earlier value, and values may hold zero bytes.
    keys[key] = std::string(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
  }
  const std::vector<std::string> timecodes(flags & 0x40 ? 1 : 0, "01:00:00:00");
  MetaDataInterface owner;
  QtHeaderSource source(keys, KovaRawMeta::lensEncoderKeyNames(KovaRawMeta::LensEncoderKeySet::Default), timecodes,
                        &owner);
  source.verbose = flags & 1;
  source.useDynamicMetadata = flags & 2;
  source.extendedMetadata = flags & 4;
  source.korinOrVestaTiko = flags & 8;
  source.recentCameraModel = flags & 16;
  source.dropFrame = flags & 32;
  // The top two bits are the version, and the lower of them also supplies the timecode above: 0x40
  // gives version 1 with a timecode, 0x80 version 2 without.
  source.dynamicMetadataVersion = flags >> 6;
  QtCameraHeader builder(source);
  KovaRawMeta::KovaFileHeaderV3 header;
  builder.buildCameraHeader(record, header);
  std::vector<MetaDataGroup> groups;
  builder.buildHeaderGroups(record, header, 1, groups);
  // The count is tested first, so front() is not reached on an empty list.
  if (groups.size() != 12 || groups.front().name != KovaRawMeta::kTimeCodeTitle) __builtin_trap();
  return 0;
}
