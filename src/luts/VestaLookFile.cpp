/*
 * Holds a camera look (saturation, printer lights, slope, offset and power triples, and a tone map
 * table) and converts it from and to XML. Text and files take the same path: their shape is
 * checked, the XML library builds a tree, and setXML fills the fields from the kovcam element. In
 * the other direction toXml builds the text that both save and printXML use. The tone map's size
 * is kept twice, in the table itself and in the recorded rows and columns, so code that changes
 * one has to consider the other.
 */
#include "luts/VestaLookFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/SafeFileWriter.h"
#include "base/XmlNesting.h"
#include "luts/AppendFormatted.h"
#include "luts/WholeFile.h"

namespace {

// The element's text children, each after one space; comments are skipped
// and any other child refuses the element.
bool collectText(const TiXmlElement* element, std::string& text) {
  // The added space keeps numbers apart that only a comment separates: a 1 and a 2 around a
  // comment become " 1 2", not 12. Text is appended, so callers pass an empty string.
  for (const TiXmlNode* child = element->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (child->ToComment() != nullptr) continue;
    if (child->ToText() == nullptr) return false;
    text += ' ';
    text += child->ToText()->Value();
  }
  return true;
}

ErrorValue notParsed() { return ErrorValue("VestaLookFile::setXML: Could not parse look data"); }

ErrorValue readNumber(const TiXmlElement* element, double& value, const char* what) {
  std::string text;
  if (!collectText(element, text)) return notParsed();
  std::istringstream in(text);
  if (!(in >> value)) return ErrorValue("invalid value for %s", what);
  return ErrorValue();
}

// Three numbers; printer lights name the index and the text when the text ends early.
ErrorValue readTriple(const TiXmlElement* element, double (&values)[3], const char* what, bool detailed) {
  std::string text;
  if (!collectText(element, text)) return notParsed();
  std::istringstream in(text);
  for (int index = 0; index < 3; ++index) {
    // Extraction sets the end-of-file state when a number runs up to the end of the text: " 1 2"
    // is at its end after the 2, so the third number, index 2, is reported here.
    if (in.eof()) {
      if (detailed) {
        return ErrorValue("unexpected end of stream while trying to read value for %s in loop index %d. Text: '%s'",
                          what, index, text.c_str());
      }
      return ErrorValue("unexpected end of stream while trying to read value for %s", what);
    }
    if (!in.good()) return ErrorValue("failed to read stream");
    if (!(in >> values[index])) return ErrorValue("invalid value for %s", what);
  }
  return ErrorValue();
}

ErrorValue readIntAttribute(const TiXmlElement* element, const char* name, int& value) {
  int result = element->QueryIntAttribute(name, &value);
  if (result == TIXML_SUCCESS) return ErrorValue();
  return ErrorValue("Could not read attribute %s of ToneMapLut element in Look XML: %s.", name,
                    result == TIXML_WRONG_TYPE ? "value is not an integer" : "attribute is missing");
}

// A comment may hold neither "--" nor end in '-': a blank goes between such dashes.
std::string commentText(const std::string& text) {
  // For example, "a--b" becomes "a- -b" and "x-" becomes "x- ", so text given by a caller cannot
  // break the comment around it.
  std::string safe;
  for (char c : text) {
    if (c == '-' && !safe.empty() && safe.back() == '-') safe += ' ';
    safe += c;
  }
  if (!safe.empty() && safe.back() == '-') safe += ' ';
  return safe;
}

// Why a document of that shape is no camera look; empty when it may be one.
std::string shapeRefusal(const XmlNesting::TinyXmlShape& shape) {
  if (shape.depth > VestaLookFile::kMaxDepth) {
    return "elements nested deeper than " + std::to_string(VestaLookFile::kMaxDepth) +
           " levels, where a camera look nests 4";
  }
  if (shape.nodes + shape.attributes > VestaLookFile::kMaxNodes) {
    return "more than " + std::to_string(VestaLookFile::kMaxNodes) +
           " elements, texts, comments and attributes, where a camera look holds about 25";
  }
  return {};
}

}  // namespace

VestaLookFile::VestaLookFile() = default;

VestaLookFile::~VestaLookFile() = default;

ErrorValue VestaLookFile::prepareXmlRoot(const std::string& text, TiXmlDocument& doc, const TiXmlElement*& element,
                                         const std::string& rootName) {
  // The shape is judged on the raw text, before the parser builds a tree from it. On success
  // element points into doc, so doc must live as long as element is used.
  const std::string refusal = shapeRefusal(XmlNesting::tinyXmlShape(text, kMaxNodes));
  if (!refusal.empty()) return ErrorValue("Not a camera look: %s.", refusal.c_str());
  doc.Parse(text.c_str());
  if (doc.Error()) {
    return ErrorValue("Malformed XML in prepareXmlRoot: %s At line %d, col %d", doc.ErrorDesc(), doc.ErrorRow(),
                      doc.ErrorCol());
  }
  element = doc.RootElement();
  if (element == nullptr) return ErrorValue("Malformed XML: No root element found");
  // The wanted element may be the root itself or a direct child of another root; deeper levels are
  // not searched.
  if (element->ValueStr() != rootName) {
    element = element->FirstChildElement(rootName);
    if (element == nullptr) return ErrorValue("Malformed XML: No <%s> element found", rootName.c_str());
  }
  return ErrorValue();
}

ErrorValue VestaLookFile::parse(const std::string& text) {
  TiXmlDocument doc;
  const TiXmlElement* element = nullptr;
  ErrorValue result = prepareXmlRoot(text, doc, element, "kovcam");
  if (result.isError) return result;
  return setXML(element);
}

ErrorValue VestaLookFile::load(const std::string& path) {
  // Size and shape are both checked before the file is parsed. A result of 0 or more means the
  // file is above the limit and gives its size.
  const int64_t size = WholeFile::sizeAbove(path, kLargestFile);
  if (size >= 0) return WholeFile::tooLarge(path, size, kLargestFile, "camera look");
  const std::string refusal = shapeRefusal(XmlNesting::tinyXmlFileShape(path, kMaxNodes));
  if (!refusal.empty()) return ErrorValue("File \"%s\" is not a camera look: %s.", path.c_str(), refusal.c_str());
  TiXmlDocument doc;
  if (!doc.LoadFile(path.c_str(), TIXML_DEFAULT_ENCODING)) {
    // The parser calls a file of text without markup empty.
    std::error_code unknown;
    // The error code is tested last because file_size fills it in; on failure the call returns the
    // largest value, which would pass the test for more than 0.
    const bool hasBytes = doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY &&
                          std::filesystem::file_size(path, unknown) > 0 && !unknown;
    return ErrorValue("Error reading XML file: %s",
                      hasBytes ? "the file holds text but no XML element" : doc.ErrorDesc());
  }
  const TiXmlElement* element = doc.RootElement();
  if (element == nullptr) return ErrorValue("Malformed XML: No root element found");
  if (element->ValueStr() != "kovcam") {
    element = element->FirstChildElement("kovcam");
    if (element == nullptr) return ErrorValue("Malformed XML: No <kovcam> element found");
  }
  return setXML(element);
}

ErrorValue VestaLookFile::setXML(const TiXmlElement* element) {
  if (element == nullptr) return notParsed();
  const TiXmlElement* saturationElement = element->FirstChildElement("Saturation");
  const TiXmlElement* printerLightElement = element->FirstChildElement("PrinterLight");
  const TiXmlElement* toneMapElement = element->FirstChildElement("ToneMapLut");
  const TiXmlElement* sop = element->FirstChildElement("SOPNode");

  ErrorValue result;
  // Each element is optional, and a missing one leaves its field as it was. Fields are written as
  // they are read, so after an error those read earlier keep their new values.
  if (toneMapElement != nullptr && (result = readToneMap(toneMapElement)).isError) return result;
  if (saturationElement != nullptr && (result = readNumber(saturationElement, saturation, "saturation")).isError)
    return result;
  if (printerLightElement != nullptr &&
      (result = readTriple(printerLightElement, printerLight, "printer lights", true)).isError)
    return result;
  if (sop != nullptr) {
    const struct {
      const char* name;
      double (&values)[3];
      const char* what;
    } parts[] = {{"Slope", slope, "slope"}, {"Offset", offset, "offset"}, {"Power", power, "power"}};
    for (const auto& part : parts) {
      const TiXmlElement* child = sop->FirstChildElement(part.name);
      if (child != nullptr && (result = readTriple(child, part.values, part.what, false)).isError) return result;
    }
  }
  return ErrorValue();
}

ErrorValue VestaLookFile::readToneMap(const TiXmlElement* table) {
  ErrorValue result = readIntAttribute(table, "rows", toneMapRows);
  if (result.isError) return result;
  if ((result = readIntAttribute(table, "cols", toneMapCols)).isError) return result;
  std::string text;
  if (!collectText(table, text)) return notParsed();
  // The bounds are checked before resize, so numbers from the file cannot ask for a table beyond
  // them. Zero rows pass this check, zero columns do not.
  if (toneMapCols < 1 || toneMapCols > kMaxToneMapColumns) {
    return ErrorValue("Value %d of attribut col of ToneMapLut element is out of range (1,2,3)", toneMapCols);
  }
  if (toneMapRows < 0 || toneMapRows > kMaxToneMapRows) {
    return ErrorValue("Value %d of attribut rows of ToneMapLut element is out of range", toneMapRows);
  }
  if ((result = toneMapLut.resize(toneMapCols, toneMapRows)).isError) return result;
  // Columns are channels and rows are entries, so with 3 columns the text "1 2 3 4 5 6" puts 1 2 3
  // into row 0. Too few values, or one above 65535, fail; extra ones are ignored.
  return toneMapLut.readFromString(text, false, false);
}

std::string VestaLookFile::toXml() const {
  std::string xml = "<!-- KOVA Digital Camera Look File -->\n";
  xml += "<!-- This XML format is used to import color settings into the camera(\"look file\")-->\n";
  if (!comment.empty()) xml += "<!-- " + commentText(comment) + " -->\n";
  xml += "<kovcam version=\"1.0\" camera=\"vesta\">\n";
  // The helper takes three numbers, so the two zeros fill places this format does not use. Six
  // decimals are written, 1.5 as 1.500000, which limits the precision a saved look keeps.
  appendFormatted(xml, "\t<Saturation>\n\t\t%6f\n\t</Saturation>\n", saturation, 0.0, 0.0);
  appendFormatted(xml, "\t<PrinterLight>\n\t\t%6f %6f %6f\n\t</PrinterLight>\n", printerLight[0], printerLight[1],
                  printerLight[2]);
  xml += "\t<SOPNode>\n";
  appendFormatted(xml, "\t\t<Slope>%6f %6f %6f</Slope>\n", slope[0], slope[1], slope[2]);
  appendFormatted(xml, "\t\t<Offset>%6f %6f %6f</Offset>\n", offset[0], offset[1], offset[2]);
  appendFormatted(xml, "\t\t<Power>%6f %6f %6f</Power>\n", power[0], power[1], power[2]);
  xml += "\t</SOPNode>\n";
  // The table is written from its own shape, every column of a row on its line.
  const unsigned rows = toneMapLut.getDepth();
  const unsigned cols = toneMapLut.getNumChan();
  // Without a table the element is left out, and reading such text leaves the reader's tone map as
  // it is.
  if (toneMapLut.hasStorage() && rows > 0 && cols > 0) {
    xml += "\t<ToneMapLut rows=\"" + std::to_string(rows) + "\" cols=\"" + std::to_string(cols) + "\">\n";
    for (unsigned row = 0; row < rows; ++row) {
      xml += '\t';
      for (unsigned col = 0; col < cols; ++col) {
        if (col > 0) xml += ' ';
        xml += std::to_string(toneMapLut.getValue(col, row));
      }
      xml += '\n';
    }
    xml += "\t</ToneMapLut>\n";
  }
  xml += "</kovcam>\n";
  return xml;
}

ErrorValue VestaLookFile::save(const std::string& path) const {
  SafeFileWriter writer(path);
  if (writer.open().isError) return ErrorValue("Error writing XML: error opening file.");
  writer.write(toXml());
  if (writer.commit().isError) return ErrorValue("Error writing XML: error writing to file.");
  return ErrorValue();
}

void VestaLookFile::printXML() const {
  const std::string text = toXml();
  // The text is parsed back so that the library can print it; if that fails, the error and the raw
  // text are printed instead.
  TiXmlDocument doc;
  doc.Parse(text.c_str());
  if (doc.Error()) {
    ErrorValue error("Malformed XML in printXML: %s At line %d, col %d", doc.ErrorDesc(), doc.ErrorRow(),
                     doc.ErrorCol());
    std::printf("Error displaying XML: %s\n%s\n", error.message.c_str(), text.c_str());
    return;
  }
  doc.Print();
}

void VestaLookFile::getPrinterLightScaled(double& r, double& g, double& b) const {
  // The fields hold unscaled lights; setPrinterLightScaled divides by the same factor, so the two
  // undo each other apart from rounding.
  r = printerLight[0] * kPrinterLightScale;
  g = printerLight[1] * kPrinterLightScale;
  b = printerLight[2] * kPrinterLightScale;
}

const unsigned short* VestaLookFile::getToneMapLut(int& rows, int& cols) const {
  if (!toneMapLut.hasStorage()) {
    rows = toneMapRows;
    cols = toneMapCols;
    return nullptr;
  }
  rows = static_cast<int>(toneMapLut.getDepth());
  cols = static_cast<int>(toneMapLut.getNumChan());
  // The values lie column after column, unlike the row order of the XML: with 4 rows, column 1 of
  // row 2 is at 1 * 4 + 2 = 6. The table still belongs to this object, so the pointer must not be
  // kept across a change of the tone map.
  return toneMapLut.getChannel(0);
}

// Like the setters for the lights, slope, offset and power, this one takes any number unchecked
// and reports success.
ErrorValue VestaLookFile::setSaturation(double value) {
  saturation = value;
  return ErrorValue();
}

ErrorValue VestaLookFile::setPrinterLight(double r, double g, double b) {
  printerLight[0] = r;
  printerLight[1] = g;
  printerLight[2] = b;
  return ErrorValue();
}

ErrorValue VestaLookFile::setSlope(double r, double g, double b) {
  slope[0] = r;
  slope[1] = g;
  slope[2] = b;
  return ErrorValue();
}

ErrorValue VestaLookFile::setOffset(double r, double g, double b) {
  offset[0] = r;
  offset[1] = g;
  offset[2] = b;
  return ErrorValue();
}

ErrorValue VestaLookFile::setPower(double r, double g, double b) {
  power[0] = r;
  power[1] = g;
  power[2] = b;
  return ErrorValue();
}

ErrorValue VestaLookFile::setPrinterLightScaled(double r, double g, double b) {
  return setPrinterLight(r / kPrinterLightScale, g / kPrinterLightScale, b / kPrinterLightScale);
}

ErrorValue VestaLookFile::setToneMapLut(const KLlut<unsigned short>& lut) {
  toneMapRows = static_cast<int>(lut.getDepth());
  toneMapCols = static_cast<int>(lut.getNumChan());
  return toneMapLut.copyResize(&lut);
}

ErrorValue VestaLookFile::setToneMapLut(const unsigned short* values, unsigned rows, unsigned cols) {
  ErrorValue result = toneMapLut.resize(static_cast<int>(cols), static_cast<int>(rows));
  if (result.isError) return result;
  const size_t count = static_cast<size_t>(rows) * cols;
  // An empty table ends here, before values is touched, and leaves the recorded rows and columns
  // unchanged.
  if (count == 0) return result;
  toneMapRows = static_cast<int>(rows);
  toneMapCols = static_cast<int>(cols);
  // One copy fills all columns because the channels lie back to back; values must therefore hold
  // rows * cols numbers, column after column.
  std::copy(values, values + count, toneMapLut.getChannel(0));
  return result;
}

void VestaLookFile::getTriple(const double (&values)[3], double& r, double& g, double& b) {
  r = values[0];
  g = values[1];
  b = values[2];
}

void VestaLookFile::clampTriple(double (&values)[3], double min, double max) {
  for (double& value : values) value = std::min(std::max(value, min), max);
}

void VestaLookFile::clampInvertedPower(double min, double max) {
  clampTriple(power, min, max);
  // An inverse can leave the range again, hence the second clamp: with limits 0.1 and 4, a power
  // of 0.2 becomes 5 and then 4. Zero, possible when the limits include it, has no inverse and
  // takes max.
  for (double& value : power) value = value == 0.0 ? max : 1.0 / value;
  clampTriple(power, min, max);
}

const TiXmlElement* VestaLookFile::findElement(const TiXmlNode* node, const std::string& name) {
  if (node == nullptr) return nullptr;
  // Direct children are tried first, so one of them is found before a deeper match that comes
  // earlier in the document. The recursion uses one call per level of nesting.
  if (const TiXmlElement* child = node->FirstChildElement(name)) return child;
  for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (const TiXmlElement* found = findElement(child, name)) return found;
  }
  return nullptr;
}
