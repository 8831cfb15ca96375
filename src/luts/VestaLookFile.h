#pragma once

#include <cstdint>
#include <string>

#include "base/ErrorValue.h"
#include "luts/KLlut.h"
#include "luts/LutFileLimits.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

// The XML camera look file (root element `kovcam`): saturation, printer light,
// the CDL slope, offset and power, and an optional tone-map table of up to
// 65535 rows and 1 to 3 columns of 16-bit values.
class VestaLookFile {
 public:
  static constexpr double kPrinterLightScale = 81.92;
  static constexpr int kMaxToneMapRows = 65535;
  static constexpr int kMaxToneMapColumns = 3;
  // No look is larger than a tone map of the most rows and columns with each
  // value on an indented line of its own, and a margin of other lines: a
  // larger file is refused by load before it is read.
  static constexpr int64_t kLongestValueLine = 64;
  static constexpr int64_t kLargestFile =
      LutFileLimits::largestTextFile(int64_t{kMaxToneMapRows} * kMaxToneMapColumns, kLongestValueLine);
  // A look is its root, seven elements (Saturation, PrinterLight, SOPNode
  // with Slope, Offset and Power, ToneMapLut), their texts, four attributes
  // and a few comments, three levels deep, four below a wrapping root. The
  // parser's tree costs far more than the text of an element: a document of
  // more nodes or deeper nesting is refused before it is parsed, so that no
  // look accepted costs more than a few times its size.
  static constexpr int kMaxDepth = 16;
  static constexpr int64_t kMaxNodes = 256;

  VestaLookFile();
  virtual ~VestaLookFile();

  ErrorValue parse(const std::string& text);
  ErrorValue load(const std::string& path);
  // Reads the values found below element into the members. Each value is kept
  // as soon as it is read, so a failure leaves the earlier ones changed.
  ErrorValue setXML(const TiXmlElement* element);
  ErrorValue prepareXmlRoot(const std::string& text, TiXmlDocument& doc, const TiXmlElement*& element,
                            const std::string& rootName);
  std::string toXml() const;
  ErrorValue save(const std::string& path) const;
  void printXML() const;

  double getSaturation() const { return saturation; }
  void getPrinterLight(double& r, double& g, double& b) const { getTriple(printerLight, r, g, b); }
  void getSlope(double& r, double& g, double& b) const { getTriple(slope, r, g, b); }
  void getOffset(double& r, double& g, double& b) const { getTriple(offset, r, g, b); }
  void getPower(double& r, double& g, double& b) const { getTriple(power, r, g, b); }
  void getPrinterLightScaled(double& r, double& g, double& b) const;
  // The table's values, column after column, or null without a table; rows
  // and cols give the shape of what the pointer reaches.
  const unsigned short* getToneMapLut(int& rows, int& cols) const;
  const KLlut<unsigned short>& getToneMapLutObject() const { return toneMapLut; }

  ErrorValue setSaturation(double value);
  ErrorValue setPrinterLight(double r, double g, double b);
  ErrorValue setSlope(double r, double g, double b);
  ErrorValue setOffset(double r, double g, double b);
  ErrorValue setPower(double r, double g, double b);
  ErrorValue setPrinterLightScaled(double r, double g, double b);
  ErrorValue setToneMapLut(const KLlut<unsigned short>& lut);
  ErrorValue setToneMapLut(const unsigned short* values, unsigned rows, unsigned cols);
  void setComment(const std::string& text) { comment = text; }

  void clampSlope(double min, double max) { clampTriple(slope, min, max); }
  void clampOffset(double min, double max) { clampTriple(offset, min, max); }
  void clampPower(double min, double max) { clampTriple(power, min, max); }
  void clampPrinterLight(double min, double max) { clampTriple(printerLight, min, max); }
  // Clamps the power, replaces each value by its reciprocal (0 by max) and clamps again.
  void clampInvertedPower(double min, double max);

  // The child of node named name, else the first such element in the subtrees
  // of node's children, in order; null when there is none.
  static const TiXmlElement* findElement(const TiXmlNode* node, const std::string& name);

 private:
  static void getTriple(const double (&values)[3], double& r, double& g, double& b);
  static void clampTriple(double (&values)[3], double min, double max);
  ErrorValue readToneMap(const TiXmlElement* table);

  double saturation = 1.0;
  double printerLight[3] = {0.0, 0.0, 0.0};
  double slope[3] = {1.0, 1.0, 1.0};
  double offset[3] = {0.0, 0.0, 0.0};
  double power[3] = {1.0, 1.0, 1.0};
  int toneMapCols = 0;
  int toneMapRows = 0;
  KLlut<unsigned short> toneMapLut{0, 0};
  std::string comment;
};
