/*
 * Converts between the metadata container and XMP packet text by walking the table of mapped
 * fields. Writing follows the table's own order and slips in properties that have no field of
 * their own: the mapper version, the fixed image properties and the image width. Reading follows
 * kReadOrder and fills a working copy, which replaces the caller's container once the last field
 * has been read. Both directions hold an XmpToolkitScope for as long as their XmpMetaObject
 * exists.
 */
#include "metadata/xmp/XmpPacket.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpFieldMap.h"
#include "metadata/xmp/XmpMetaObject.h"
#include "metadata/xmp/XmpNamespaces.h"
#include "metadata/xmp/XmpToolkit.h"

namespace Kmc {

namespace {

namespace Ns = XmpNamespaces;

// The reader's order decides only which failure is reported first.
const char* const kReadOrder[] = {
    "kxm:AdoptedNeutral", "aces:dataWindow", "aces:displayWindow", "tiff:Orientation", "xmpDM:videoPixelAspectRatio",
    "exif:GPSAltitudeRef", "aces:aperture", "xmp:CreateDate", "tiff:PrimaryChromaticities", "xmpDM:comment",
    "exif:ExposureTime", "exif:SubjectDistance", "xmpDM:videoFrameRate", "exifEX:ISOSpeed", "xmpRights:Owner",
    "xmpDM:screenArea", "exif:GPSLatitude", "exif:GPSLongitude", "xmpDM:timeValue", "dc:format", "xmp:CreatorTool",
    "aces:cameraIdentifier", "xmpDM:cameraLabel", "tiff:Make", "tiff:Model", "aces:cameraPosition",
    "exifEX:BodySerialNumber", "aces:cameraUpDirection", "aces:cameraViewingDirection", "xmpDM:videoCaptureRate",
    "kxm:ColorVersion", "aces:convergenceDistance", "dc:creator", "kxm:Dst", "exif:FocalLength",
    "aces:imageDigestMD5", "aces:imageCounter", "xmpDM:rotationAngle", "aces:interocularDistance", "exifEX:LensMake",
    "exifEX:LensModel", "exifEX:LensSerialNumber", "aces:metadataDigestMD5", "aces:originalImageFlag",
    "aces:recorderFirmwareVersion", "aces:recorderMake", "aces:recorderModel", "aces:recorderSerialNumber",
    "aces:reelName", "xmpDM:storageSerialNumber", "xmpDM:timeFormat", "xmpMM:DocumentID", "kxm:KovaUuid",
    "kxm:BayerColorOrder", "acesInterim:cameraClipName", "kxm:HardwareVersion", "kxm:CameraOperator",
    "kxm:LookCdlMode", "kxm:LookCdlSlope", "kxm:LookCdlOffset", "kxm:LookCdlPower", "kxm:EyeIndex",
    "acesInterim:circleTake", "acesInterim:company", "acesInterim:director", "acesInterim:cinematographer",
    "kxm:ImageOrient", "kxm:PevEncZoomMax", "kxm:PevEncZoomMin", "kxm:PevEncZoomRaw", "kxm:ZunEncZoomRaw",
    "kxm:PevEncFocusMax", "kxm:PevEncFocusMin", "kxm:PevEncFocusRaw", "kxm:ZunEncFocusRaw", "kxm:PevEncIrisMax",
    "kxm:PevEncIrisMin", "kxm:PevEncIrisRaw", "kxm:ZunEncIrisRaw", "kxm:PevLagType", "kxm:PevLagValue",
    "kxm:LensLinearIris", "kxm:lensType", "acesInterim:location", "kxm:LookFileName", "kxm:LookLiveGrading",
    "kxm:LookLutMode", "kxm:MatrixRFromR", "kxm:MatrixRFromG", "kxm:MatrixRFromB", "kxm:MatrixGFromR",
    "kxm:MatrixGFromG", "kxm:MatrixGFromB", "kxm:MatrixBFromR", "kxm:MatrixBFromG", "kxm:MatrixBFromB",
    "kxm:MatrixROffset", "kxm:MatrixGOffset", "kxm:MatrixBOffset", "kxm:MirrorShutterOn", "kxm:ZunEncZoomMax",
    "kxm:ZunEncZoomMin", "kxm:ZunEncFocusMax", "kxm:ZunEncFocusMin", "kxm:ZunEncIrisMax", "kxm:ZunEncIrisMin",
    "kxm:MasterSlave", "kxm:MulticamPartner", "kxm:NdFilterDensity", "kxm:NdFilterType",
    "kxm:NoiseReductionApplied", "kxm:NoiseReductionMode", "kxm:NoiseReductionStrength", "kxm:Pan",
    "kxm:LookPrintLight", "kxm:Product", "acesInterim:production", "kxm:EncLagTypeRaw", "kxm:EncLagValueRaw",
    "kxm:Roll", "kxm:LookSaturation", "acesInterim:sceneName", "kxm:Sharpness", "acesInterim:shutterAngle",
    "kxm:SoundRollName", "kxm:SmpteUuid", "kxm:SubProduct", "kxm:SupVersion", "acesInterim:takeName",
    "kxm:ColorGamma", "kxm:Tilt", "kxm:TimeBase", "kxm:WbTintCc", "kxm:UnitPref", "kxm:DiagUsrPxlMpAct",
    "kxm:UserInfo1", "kxm:UserInfo2", "kxm:Variframe", "acesInterim:wbKelvin", "kxm:WbFactor",
};

// The properties written with every packet, after kxm:AdoptedNeutral.
void writeConstants(XmpMetaObject& xmp, int bitsPerSample) {
  // This count and the three BitsPerSample entries below belong together: one entry per sample.
  xmp.SetProperty_Int(Ns::kTiff, "SamplesPerPixel", 3);
  // Items are appended, so this must run once per XmpMetaObject; a second run would leave six
  // entries. With bitsPerSample 16 the array reads 16, 16, 16.
  for (int i = 0; i < 3; ++i) xmp.AppendArrayItem(Ns::kTiff, "BitsPerSample", XmpMetaObject::ConvertFromInt(bitsPerSample));
  xmp.SetProperty_Int(Ns::kPhotoshop, "ColorMode", 3);
  xmp.SetProperty_Int(Ns::kAces, "SampleFormat", 3);
}

// Derives the width from the data window. It is not in kReadOrder, so reading a packet takes the
// window from aces:dataWindow and ignores this value.
void writeImageWidth(XmpMetaObject& xmp, const KovaMetadataContainer& container) {
  if (!container.dataWindow.set) return;
  const Box& box = container.dataWindow.value;
  // The window's bounds are inclusive, hence the + 1: min.x 0 and max.x 4095 give 4096.
  xmp.SetProperty_Int(Ns::kTiff, "imageWidth", static_cast<int32_t>(box.max.x + 1 - box.min.x));
}

}  // namespace

// Sets the properties on a fresh XmpMetaObject, serializes it and hands out a copy of the text.
// The extra steps in the loop hang on key strings, so renaming a key in the field table without
// changing it here would silently drop its step.
ErrorValue writeXmpPacket(char** packet, const KovaMetadataContainer& container, int mapperVersion,
                          int bitsPerSample) {
  // Declared ahead of the XmpMetaObject so that it is destroyed after it: the toolkit must still
  // be up when the handle is freed.
  XmpToolkitScope toolkit;
  if (toolkit.result().isError) return toolkit.result();
  std::string text;
  try {
    XmpMetaObject xmp;
    xmp.SetProperty_Int(Ns::kKxm, "MetadataMapperVersion", mapperVersion);
    for (const XmpField& field : xmpFields()) {
      // Puts the width directly ahead of the window it is derived from.
      if (field.key == "aces:dataWindow") writeImageWidth(xmp, container);
      // The offset check waits for this key, so a failure in a field earlier in the table is
      // reported before it. Returning here drops the half-built object and leaves *packet alone.
      if (field.key == "xmpMM:DocumentID" && container.utcOffset.set && !container.capDate.set)
        return ErrorValue("UTC offset is only valid when the capture date and time being offset is also present");
      field.write(xmp, container);
      if (field.key == "kxm:AdoptedNeutral") writeConstants(xmp, bitsPerSample);
    }
    text = xmp.SerializeToBuffer();
  } catch (const std::runtime_error& error) {
    return ErrorValue().assign(error.what());
  }
  // One byte more than the text, for the terminating zero that the memcpy below takes along from
  // c_str().
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return ErrorValue("Out of memory for the XMP packet");
  std::memcpy(copy, text.c_str(), text.size() + 1);
  *packet = copy;
  return ErrorValue();
}

// The packet must be zero-terminated, since its length is taken with strlen. Parsing happens ahead
// of the try block, so an exception from it reaches the caller instead of becoming an ErrorValue.
ErrorValue readXmpPacket(const char* packet, KovaMetadataContainer& container) {
  XmpToolkitScope toolkit;
  if (toolkit.result().isError) return toolkit.result();
  XmpMetaObject xmp(packet, std::strlen(packet));
  // Starts from the caller's values, so a field that the packet lacks keeps what the container
  // already held.
  KovaMetadataContainer working(container);
  try {
    // The first field that throws ends the reading; properties without an entry in kReadOrder are
    // ignored.
    for (const char* key : kReadOrder) xmpField(key).copy(xmp, working);
  } catch (const std::runtime_error& error) {
    return ErrorValue().assign(
        std::string("Error mapping from XMP metadata to KOVA Metadata Bridge KovaMetadataContainer object: ") +
        error.what());
  }
  // The single point where the caller's container changes, reached after the last copy has
  // succeeded.
  container = working;
  return ErrorValue();
}

}  // namespace Kmc
