#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fixed mapping from OpenEXR header attributes to the rows of the camera
// header groups, shared by the catalogue and the attribute visit.
namespace OpenExrAttributeMap {

enum class Type { TimeCode, String, Rational, V3f, Box2i, Float, Int, None };

enum class Kind {
  Text, Decimal, U32, Stream, Format, FloatText, CircleTake, ColorSpace, Orientation, MasterSlave, EyeInfo,
  FilterFlag, LagType, IrisText, IrisU32, ExposureTime, ExposurePhase, Variframe, PixelMasking, NoiseApplied,
  CameraId, CaptureDate, ImageWidth, ImageHeight, TimeCodeText, DropFrame, Combined
};

struct Row {
  int group;
  const char* entry;
  const char* attribute;
  Type type;
  Kind kind;
  // The printf format of Format rows; the part ("0" or "1") of capture-date
  // rows. A v3f row takes the component its entry name ends with (R, G, B).
  const char* argument;
  // The "QTKEY" value when it is not the attribute's name.
  const char* key;
};

const std::vector<const char*>& groupTitles();
const std::vector<Row>& rows();

enum GroupIndex { Clip, CameraDevice, ImageData, ImageContent, Lens, Vfx, Sound, Camera, Frameline, NoiseReduction };

// One frame-line field: its attribute, entry name, offset inside the section
// and width in bytes (4 for a type word, 2 for an edge or hint, 32 for texts).
struct FramelineField {
  std::string attribute;
  std::string entry;
  int offset;
  int width;
};

// In the order the entries get their keys: the two file names, then each
// field kind for all six rectangles.
const std::vector<FramelineField>& framelineFields();

}  // namespace OpenExrAttributeMap
