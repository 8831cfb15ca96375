#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct _Xmp;
struct _XmpDateTime;

namespace Kmc {

// One XMP data model of the toolkit. Every failing call throws XMP_Error; a
// get that finds nothing returns false. The number conversions follow the
// toolkit's rules and ignore the process locale.
class XmpMetaObject {
 public:
  XmpMetaObject();
  // Parses a packet (options 0).
  XmpMetaObject(const char* buffer, size_t length);
  ~XmpMetaObject();
  XmpMetaObject(const XmpMetaObject&) = delete;
  XmpMetaObject& operator=(const XmpMetaObject&) = delete;

  bool DoesPropertyExist(const char* ns, const std::string& name) const;
  bool GetProperty(const char* ns, const std::string& name, std::string& value) const;
  void SetProperty(const char* ns, const std::string& name, const std::string& value);
  bool GetProperty_Int(const char* ns, const std::string& name, int32_t& value) const;
  void SetProperty_Int(const char* ns, const std::string& name, int32_t value);
  bool GetProperty_Float(const char* ns, const std::string& name, double& value) const;
  void SetProperty_Float(const char* ns, const std::string& name, double value);
  bool GetProperty_Bool(const char* ns, const std::string& name, bool& value) const;
  void SetProperty_Bool(const char* ns, const std::string& name, bool value);
  bool GetProperty_Date(const char* ns, const std::string& name, _XmpDateTime& value) const;
  void SetProperty_Date(const char* ns, const std::string& name, const _XmpDateTime& value);
  int CountArrayItems(const char* ns, const std::string& name) const;
  // Items are numbered from 1.
  bool GetArrayItem(const char* ns, const std::string& name, int index, std::string& value) const;
  // Appends to an ordered array, made when missing.
  void AppendArrayItem(const char* ns, const std::string& name, const std::string& value);
  // Without the packet wrapper, no padding, the toolkit's line end and indent.
  std::string SerializeToBuffer() const;

  static std::string ComposeStructFieldPath(const char* structNs, const std::string& structName,
                                            const char* fieldNs, const std::string& fieldName);
  static std::string ConvertFromInt(int32_t value);
  // As "%f": six decimals.
  static std::string ConvertFromFloat(double value);
  // Leading blanks are allowed, anything after the number is refused.
  static int32_t ConvertToInt(const std::string& text);
  static double ConvertToFloat(const std::string& text);

 private:
  _Xmp* xmp = nullptr;
};

}  // namespace Kmc
