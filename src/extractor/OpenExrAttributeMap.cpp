#include "extractor/OpenExrAttributeMap.h"

namespace OpenExrAttributeMap {

namespace {

constexpr Type S = Type::String;
constexpr Type I = Type::Int;
constexpr Type F = Type::Float;
constexpr Type R = Type::Rational;
constexpr Type V = Type::V3f;
constexpr Type B = Type::Box2i;
constexpr Type T = Type::TimeCode;
constexpr Type N = Type::None;

// Frame-line section offsets are counted from the start of the section.
constexpr int kSectionOffset = 2120;

}  // namespace

const std::vector<const char*>& groupTitles() {
  static const std::vector<const char*> titles = {
      "Clip Information",  "Camera Device Information", "Image Data Information", "Image Content Information",
      "Lens Information",  "VFX Information",           "Sound Information",      "Camera Information",
      "Frame Line Information", "Noise Reduction Information"};
  return titles;
}

const std::vector<Row>& rows() {
  using K = Kind;
  static const std::vector<Row> table = {
      {Clip, "Reel", "reelName", S, K::Text, nullptr, nullptr},
      {Clip, "Scene", "interim.clip.sceneName", S, K::Text, nullptr, nullptr},
      {Clip, "Take", "interim.clip.takeName", S, K::Text, nullptr, nullptr},
      {Clip, "Director", "interim.clip.director", S, K::Text, nullptr, nullptr},
      {Clip, "Cinematographer", "interim.clip.cinematographer", S, K::Text, nullptr, nullptr},
      {Clip, "Production", "interim.clip.production", S, K::Text, nullptr, nullptr},
      {Clip, "Circle Take", "interim.clip.circleTake", I, K::CircleTake, nullptr, nullptr},
      {Clip, "Production Company", "interim.clip.company", S, K::Text, nullptr, nullptr},
      {Clip, "Location", "interim.clip.Location", S, K::Text, nullptr, nullptr},
      {Clip, "Operator", "com.kova.camera.Operator", S, K::Text, nullptr, nullptr},
      {Clip, "User Info 1", "com.kova.camera.UserInfo1", S, K::Text, nullptr, nullptr},
      {Clip, "User Info 2", "com.kova.camera.UserInfo2", S, K::Text, nullptr, nullptr},
      {Clip, "Camera Clip Name", "interim.clip.cameraClipName", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera Serial Number", "cameraSerialNumber", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera ID", "cameraIdentifier", S, K::CameraId, nullptr, nullptr},
      {CameraDevice, "Camera Index", "cameraLabel", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera SUP Version", "cameraFirmwareVersion", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera SUP Name", "com.kova.camera.SupVersion", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera Model", "cameraModel", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Camera Product", "", N, K::Combined, nullptr, nullptr},
      {CameraDevice, "Camera SubProduct", "", N, K::Combined, nullptr, nullptr},
      {CameraDevice, "System Image Creation Date", "capDate", S, K::CaptureDate, "0", nullptr},
      {CameraDevice, "System Image Creation Time", "capDate", S, K::CaptureDate, "1", nullptr},
      {CameraDevice, "Exposure Time", "expTime", F, K::ExposureTime, nullptr, nullptr},
      {CameraDevice, "Shutter Angle", "interim.camera.shutterAngle", F, K::Stream, nullptr, nullptr},
      {CameraDevice, "Sensor FPS", "framesPerSecond", R, K::Stream, nullptr, nullptr},
      {CameraDevice, "Project FPS", "captureRate", R, K::Stream, nullptr, nullptr},
      {CameraDevice, "Master TC", "timeCode", T, K::TimeCodeText, nullptr, nullptr},
      {CameraDevice, "Master TC Drop Frame", "timeCode", T, K::DropFrame, nullptr, nullptr},
      {CameraDevice, "Master TC Time Base", "com.kova.camera.TimeBase", F, K::Format, "%3.3f", nullptr},
      {CameraDevice, "Master TC Frame Count", "imageCounter", I, K::U32, nullptr, nullptr},
      {CameraDevice, "Storage Media Serial Number", "storageMediaSerialNumber", S, K::Text, nullptr, nullptr},
      {CameraDevice, "SMPTE UMID", "com.kova.camera.SmpteUuid", S, K::Text, nullptr, nullptr},
      {CameraDevice, "Vari", "com.kova.camera.Variframe", I, K::Variframe, nullptr, nullptr},
      {CameraDevice, "Recorder Type", "", N, K::Combined, nullptr, nullptr},
      {CameraDevice, "Exposure Phase", "com.kova.camera.ExposurePhase", F, K::ExposurePhase, nullptr, nullptr},
      {CameraDevice, "UUID", "com.kova.camera.KovaUuid", S, K::Text, nullptr, nullptr},
      {ImageData, "Image Width", "dataWindow", B, K::ImageWidth, nullptr, nullptr},
      {ImageData, "Image Height", "dataWindow", B, K::ImageHeight, nullptr, nullptr},
      {ImageContent, "Color Processing Version", "com.kova.camera.ColorVersion", I, K::U32, nullptr, nullptr},
      {ImageContent, "White Balance", "interim.camera.wbKelvin", I, K::U32, nullptr, nullptr},
      {ImageContent, "White Balance CC", "com.kova.camera.WbTintCc", I, K::U32, nullptr, nullptr},
      {ImageContent, "WB Factor R", "com.kova.camera.WbFactor", V, K::Format, "%.6f", nullptr},
      {ImageContent, "WB Factor G", "com.kova.camera.WbFactor", V, K::Format, "%.6f", nullptr},
      {ImageContent, "WB Factor B", "com.kova.camera.WbFactor", V, K::Format, "%.6f", nullptr},
      {ImageContent, "Exposure Index ASA", "isoSpeed", F, K::Format, "%.0f", nullptr},
      {ImageContent, "Target Color Space", "com.kova.camera.ColorGamma", S, K::Text, nullptr, nullptr},
      {ImageContent, "Target Color Space", "com.kova.camera.ColorGamma", I, K::ColorSpace, nullptr, nullptr},
      {ImageContent, "Sharpness", "com.kova.camera.Sharpness", F, K::Format, "%.1f", nullptr},
      {ImageContent, "Lens Squeeze", "pixelAspectRatio", F, K::Format, "%.3f", nullptr},
      {ImageContent, "Image Orientation", "com.kova.camera.ImageOrient", S, K::Text, nullptr, nullptr},
      {ImageContent, "Image Orientation", "com.kova.camera.ImageOrient", I, K::Orientation, nullptr, nullptr},
      {ImageContent, "Look", "com.kova.camera.LookFileActive", S, K::Text, nullptr, nullptr},
      {ImageContent, "Look", "com.kova.camera.LookFileName", S, K::Text, nullptr, nullptr},
      {ImageContent, "Look LUT Mode", "com.kova.camera.LookLutMode", S, K::Text, nullptr, nullptr},
      {ImageContent, "Look Live Grading Flags", "com.kova.camera.LookLiveGrading", S, K::Text, nullptr, nullptr},
      {ImageContent, "Printer Lights R", "com.kova.camera.LookPrintLight", V, K::Format, "%.4f", nullptr},
      {ImageContent, "Printer Lights G", "com.kova.camera.LookPrintLight", V, K::Format, "%.4f", nullptr},
      {ImageContent, "Printer Lights B", "com.kova.camera.LookPrintLight", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Saturation", "com.kova.camera.LookSaturation", F, K::FloatText, nullptr, nullptr},
      {ImageContent, "CDL Slope R", "com.kova.camera.LookCdlSlope", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Slope G", "com.kova.camera.LookCdlSlope", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Slope B", "com.kova.camera.LookCdlSlope", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Offset R", "com.kova.camera.LookCdlOffset", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Offset G", "com.kova.camera.LookCdlOffset", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Offset B", "com.kova.camera.LookCdlOffset", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Power R", "com.kova.camera.LookCdlPower", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Power G", "com.kova.camera.LookCdlPower", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Power B", "com.kova.camera.LookCdlPower", V, K::Format, "%.4f", nullptr},
      {ImageContent, "CDL Mode", "com.kova.LookCdlMode", S, K::Text, nullptr, nullptr},
      {ImageContent, "Color Order", "com.kova.camera.BayerColorOrder", S, K::Text, nullptr, nullptr},
      {Lens, "Lens Model", "", N, K::Combined, nullptr, nullptr},
      {Lens, "Lens Serial Number", "lensSerialNumber", S, K::Text, nullptr, nullptr},
      {Lens, "Lens Distance Unit", "com.kova.camera.UnitPref", S, K::Text, nullptr, nullptr},
      {Lens, "Lens Distance Unit", "com.kova.camera.UnitPrefHr", S, K::Text, nullptr, "com.kova.camera.UnitPref"},
      {Lens, "Lens Focus Distance", "focus", F, K::Stream, nullptr, nullptr},
      {Lens, "Lens Focal Length", "focalLength", F, K::Stream, nullptr, nullptr},
      {Lens, "Lens Iris", "com.kova.camera.LensLinearIris", F, K::IrisText, nullptr, "aperture"},
      {Lens, "RawEncoderFocus RawLds", "com.kova.camera.LdsEncFocusRaw", I, K::Decimal, nullptr, nullptr},
      {Lens, "RawEncoderFocus RawMotor", "com.kova.camera.ClmEncFocusRaw", I, K::Decimal, nullptr, nullptr},
      {Lens, "RawEncoderFocal RawLds", "com.kova.camera.LdsEncZoomRaw", I, K::Decimal, nullptr,
       "com.kova.camera.LdsEncFocalRaw"},
      {Lens, "RawEncoderFocal RawMotor", "com.kova.camera.ClmEncZoomRaw", I, K::Decimal, nullptr,
       "com.kova.camera.ClmEncFocalRaw"},
      {Lens, "RawEncoderIris RawLds", "com.kova.camera.LdsEncIrisRaw", I, K::Decimal, nullptr, nullptr},
      {Lens, "RawEncoderIris RawMotor", "com.kova.camera.ClmEncIrisRaw", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocusLdsMin", "com.kova.camera.LdsEncFocusMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocusLdsMax", "com.kova.camera.LdsEncFocusMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocusMotorMin", "com.kova.camera.ClmEncFocusMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocusMotorMax", "com.kova.camera.ClmEncFocusMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocalLdsMin", "com.kova.camera.LdsEncZoomMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocalLdsMax", "com.kova.camera.LdsEncZoomMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocalMotorMin", "com.kova.camera.ClmEncZoomMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimFocalMotorMax", "com.kova.camera.ClmEncZoomMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimIrisLdsMin", "com.kova.camera.LdsEncIrisMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimIrisLdsMax", "com.kova.camera.LdsEncIrisMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimIrisMotorMin", "com.kova.camera.ClmEncIrisMin", I, K::Decimal, nullptr, nullptr},
      {Lens, "EncoderLimIrisMotorMax", "com.kova.camera.ClmEncIrisMax", I, K::Decimal, nullptr, nullptr},
      {Lens, "Lds Lag Type", "com.kova.camera.LdsLagType", S, K::LagType, nullptr, nullptr},
      {Lens, "Lds Lag Value", "com.kova.camera.LdsLagValue", I, K::Decimal, nullptr, nullptr},
      {Lens, "RawEncoderLagType", "com.kova.camera.RawEncLagType", S, K::LagType, nullptr, nullptr},
      {Lens, "RawEncoderLagValue", "com.kova.camera.EncLagValueRaw", I, K::Decimal, nullptr, nullptr},
      {Lens, "Lens Linear Iris", "com.kova.camera.LensLinearIris", F, K::IrisU32, nullptr, "aperture"},
      {Lens, "ND Filter Type", "com.kova.camera.NdFilterType", S, K::Text, nullptr, nullptr},
      {Lens, "ND Filter Density", "com.kova.camera.NdFilterDensity", F, K::Format, "%2.1f", nullptr},
      {Lens, "UV Filter", "com.kova.camera.UvFilter", I, K::FilterFlag, nullptr, nullptr},
      {Lens, "IR Filter", "com.kova.camera.IrFilter", I, K::FilterFlag, nullptr, nullptr},
      {Lens, "IR BlackFilter", "com.kova.camera.IrBlackFilter", I, K::FilterFlag, nullptr, nullptr},
      {Vfx, "Camera Tilt", "com.kova.camera.Tilt", F, K::Stream, nullptr, nullptr},
      {Vfx, "Camera Roll", "com.kova.camera.Roll", F, K::Stream, nullptr, nullptr},
      {Vfx, "Master Slave Setup Info", "com.kova.camera.MasterSlave", S, K::Text, nullptr, nullptr},
      {Vfx, "Master Slave Setup Info", "com.kova.camera.MasterSlave", I, K::MasterSlave, nullptr, nullptr},
      {Vfx, "3D Eye Info", "com.kova.camera.EyeIndex", S, K::Text, nullptr, nullptr},
      {Vfx, "3D Eye Info", "com.kova.camera.EyeIndex", I, K::EyeInfo, nullptr, nullptr},
      {Sound, "Sound TC", "com.kova.camera.SoundTimeCode", T, K::TimeCodeText, nullptr, nullptr},
      {Sound, "Sound File Name", "com.kova.camera.SoundFileName", S, K::Text, nullptr, nullptr},
      {Sound, "Sound Roll", "com.kova.camera.SoundReel", S, K::Text, nullptr, nullptr},
      {Sound, "Audio Scene Name", "com.kova.camera.SoundSceneName", S, K::Text, nullptr, nullptr},
      {Sound, "Audio Take Name", "com.kova.camera.SoundTake", S, K::Text, nullptr, nullptr},
      {Sound, "Audio Info", "com.kova.camera.SoundInfo", S, K::Text, nullptr, nullptr},
      {Camera, "User Pixel Masking", "com.kova.camera.DiagUsrPxlMpAct", I, K::PixelMasking, nullptr, nullptr},
      {NoiseReduction, "Noise Reduction Mode", "com.kova.camera.NR.Mode", S, K::Text, nullptr, nullptr},
      {NoiseReduction, "Noise Reduction Strength", "com.kova.camera.NR.Strength", F, K::FloatText, nullptr, nullptr},
      {NoiseReduction, "Noise Reduction Applied", "com.kova.camera.NR.Applied", I, K::NoiseApplied, nullptr, nullptr},
  };
  return table;
}

const std::vector<FramelineField>& framelineFields() {
  static const std::vector<FramelineField> fields = [] {
    const char* rectangles[] = {"1A", "1B", "1C", "2A", "2B", "2C"};
    struct Kind {
      const char* attribute;
      const char* entry;
      int offset;
      int width;
    };
    const Kind kinds[] = {{"Type", "Type", 0, 4},     {"Name", "Name", 4, 32},      {"Left", "Left", 36, 2},
                          {"Top", "Top", 38, 2},       {"Width", "Width", 40, 2},    {"Height", "Height", 42, 2},
                          {"HLnLen", "H Hint", 44, 2}, {"VLnLen", "V Hint", 46, 2}};
    std::vector<FramelineField> list = {
        {"com.kova.camera.FrmLnFilename1", "Frame Line File 1", 2128 - kSectionOffset, 32},
        {"com.kova.camera.FrmLnFilename2", "Frame Line File 2", 2160 - kSectionOffset, 32}};
    for (const Kind& kind : kinds) {
      for (int index = 0; index < 6; ++index) {
        const std::string rectangle = rectangles[index];
        list.push_back({"com.kova.camera.FrmLn" + rectangle + kind.attribute,
                        "Frame Line " + rectangle + " " + kind.entry,
                        2192 + 48 * index - kSectionOffset + kind.offset, kind.width});
      }
    }
    return list;
  }();
  return fields;
}

}  // namespace OpenExrAttributeMap
