/*
 * Wraps one exempi XMP handle as a C++ object that frees the handle when destroyed. Calls into
 * exempi pass their result through answer, where false may simply mean "not there", or through
 * check, where false is a failure; both report failures as XMP_Error. Strings that exempi fills
 * are held in OwnedString and copied out before they are freed. Floating-point properties travel
 * as text through the static converters, while integers, booleans and dates use exempi's own typed
 * calls.
 */
#include "metadata/xmp/XmpMetaObject.h"

#include <exempi/xmp.h>
#include <exempi/xmperrors.h>

#include <charconv>
#include <memory>

#include "metadata/xmp/XMP_Error.h"

namespace Kmc {

namespace {

// Lets unique_ptr release an exempi string, so the string is also freed when answer or check
// throws halfway through a method.
struct StringFree {
  void operator()(_XmpString* text) const { xmp_string_free(text); }
};
using OwnedString = std::unique_ptr<_XmpString, StringFree>;

OwnedString newString() { return OwnedString(xmp_string_new()); }

// A false answer of exempi is either "not there" or a failure.
bool answer(bool found, const char* action) {
  // The error code separates the two meanings of false: zero is passed on as a plain "not there",
  // a nonzero code becomes an exception.
  if (!found && xmp_get_error() != 0) throw XMP_Error::last(action);
  return found;
}

// For calls where false has no harmless meaning: creating, setting, appending, serializing and
// prefix lookup.
void check(bool done, const char* action) {
  if (!done) throw XMP_Error::last(action);
}

// Gives the index of the first character that is neither blank nor tab, so "  12" gives 2. For
// text made of blanks it equals the size, which leaves the converters an empty range that they
// refuse.
size_t skipBlanks(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

}  // namespace

// When this throws, the destructor does not run, but the handle is null then and nothing is left
// to free.
XmpMetaObject::XmpMetaObject() : xmp(xmp_new_empty()) { check(xmp != nullptr, "new"); }

XmpMetaObject::XmpMetaObject(const char* buffer, size_t length) : xmp(xmp_new(buffer, length)) {
  check(xmp != nullptr, "ParseFromBuffer");
}

XmpMetaObject::~XmpMetaObject() {
  if (xmp != nullptr) xmp_free(xmp);
}

bool XmpMetaObject::DoesPropertyExist(const char* ns, const std::string& name) const {
  return answer(xmp_has_property(xmp, ns, name.c_str()), "DoesPropertyExist");
}

// Leaves value as it was when the property is missing, so a caller can preset a default.
bool XmpMetaObject::GetProperty(const char* ns, const std::string& name, std::string& value) const {
  OwnedString text = newString();
  if (!answer(xmp_get_property(xmp, ns, name.c_str(), text.get(), nullptr), "GetProperty")) return false;
  value.assign(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
  return true;
}

void XmpMetaObject::SetProperty(const char* ns, const std::string& name, const std::string& value) {
  check(xmp_set_property(xmp, ns, name.c_str(), value.c_str(), 0), "SetProperty");
}

bool XmpMetaObject::GetProperty_Int(const char* ns, const std::string& name, int32_t& value) const {
  return answer(xmp_get_property_int32(xmp, ns, name.c_str(), &value, nullptr), "GetProperty_Int");
}

void XmpMetaObject::SetProperty_Int(const char* ns, const std::string& name, int32_t value) {
  check(xmp_set_property_int32(xmp, ns, name.c_str(), value, 0), "SetProperty_Int");
}

// Reads the text and converts it here, so ConvertToFloat's strict rules apply: a missing property
// returns false, but one that is present and not a number throws.
bool XmpMetaObject::GetProperty_Float(const char* ns, const std::string& name, double& value) const {
  std::string text;
  if (!GetProperty(ns, name, text)) return false;
  value = ConvertToFloat(text);
  return true;
}

// Stores six decimals, so smaller differences are lost: 0.0000001 is written as "0.000000".
void XmpMetaObject::SetProperty_Float(const char* ns, const std::string& name, double value) {
  SetProperty(ns, name, ConvertFromFloat(value));
}

bool XmpMetaObject::GetProperty_Bool(const char* ns, const std::string& name, bool& value) const {
  return answer(xmp_get_property_bool(xmp, ns, name.c_str(), &value, nullptr), "GetProperty_Bool");
}

void XmpMetaObject::SetProperty_Bool(const char* ns, const std::string& name, bool value) {
  check(xmp_set_property_bool(xmp, ns, name.c_str(), value, 0), "SetProperty_Bool");
}

bool XmpMetaObject::GetProperty_Date(const char* ns, const std::string& name, _XmpDateTime& value) const {
  return answer(xmp_get_property_date(xmp, ns, name.c_str(), &value, nullptr), "GetProperty_Date");
}

void XmpMetaObject::SetProperty_Date(const char* ns, const std::string& name, const _XmpDateTime& value) {
  check(xmp_set_property_date(xmp, ns, name.c_str(), &value, 0), "SetProperty_Date");
}

// Probes items 1, 2, 3 and so on until one is not there; count + 1 is the next 1-based index. A
// missing array therefore counts as 0, and a real failure throws instead of ending the count.
int XmpMetaObject::CountArrayItems(const char* ns, const std::string& name) const {
  OwnedString item = newString();
  int count = 0;
  while (answer(xmp_get_array_item(xmp, ns, name.c_str(), count + 1, item.get(), nullptr), "CountArrayItems")) ++count;
  return count;
}

bool XmpMetaObject::GetArrayItem(const char* ns, const std::string& name, int index, std::string& value) const {
  OwnedString item = newString();
  if (!answer(xmp_get_array_item(xmp, ns, name.c_str(), index, item.get(), nullptr), "GetArrayItem")) return false;
  value.assign(xmp_string_cstr(item.get()), xmp_string_len(item.get()));
  return true;
}

void XmpMetaObject::AppendArrayItem(const char* ns, const std::string& name, const std::string& value) {
  check(xmp_append_array_item(xmp, ns, name.c_str(), XMP_PROP_ARRAY_IS_ORDERED, value.c_str(), 0), "AppendArrayItem");
}

std::string XmpMetaObject::SerializeToBuffer() const {
  OwnedString text = newString();
  check(xmp_serialize_and_format(xmp, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0, "", "", 0), "SerializeToBuffer");
  return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}

// Builds a path such as "screenArea/stArea:w". The prefix comes from exempi with its colon, so
// none is added here. The field's namespace must already be registered, otherwise the lookup fails
// and throws.
std::string XmpMetaObject::ComposeStructFieldPath(const char* structNs, const std::string& structName,
                                                  const char* fieldNs, const std::string& fieldName) {
  (void)structNs;
  OwnedString prefix = newString();
  check(xmp_namespace_prefix(fieldNs, prefix.get()), "ComposeStructFieldPath");
  return structName + "/" + xmp_string_cstr(prefix.get()) + fieldName;
}

std::string XmpMetaObject::ConvertFromInt(int32_t value) { return std::to_string(value); }

std::string XmpMetaObject::ConvertFromFloat(double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the buffer holds any finite value.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

// Accepts decimal or, after a lowercase "0x", hexadecimal: "0x1F" gives 31. A leading plus sign is
// refused, because from_chars does not take one.
int32_t XmpMetaObject::ConvertToInt(const std::string& text) {
  if (text.empty()) throw XMP_Error(XMPErr_BadValue, "ConvertToInt: empty text");
  size_t at = skipBlanks(text);
  int base = 10;
  if (text.compare(at, 2, "0x") == 0) {
    at += 2;
    base = 16;
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data() + at, end, value, base);
  // Requiring the parse to stop at the end refuses trailing text such as "12 " or "12px"; numbers
  // outside the int32_t range arrive here through ec.
  if (result.ec != std::errc() || result.ptr != end)
    throw XMP_Error(XMPErr_BadParam, "ConvertToInt: not an integer: '" + text + "'");
  return value;
}

double XmpMetaObject::ConvertToFloat(const std::string& text) {
  if (text.empty()) throw XMP_Error(XMPErr_BadValue, "ConvertToFloat: empty text");
  const size_t at = skipBlanks(text);
  size_t start = at;
  // from_chars takes no leading plus sign, so it is stepped over to let "+1.5" through.
  if (start < text.size() && text[start] == '+') ++start;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data() + start, end, value);
  if (result.ec != std::errc() || result.ptr != end)
    throw XMP_Error(XMPErr_BadParam, "ConvertToFloat: not a number: '" + text + "'");
  return value;
}

}  // namespace Kmc
