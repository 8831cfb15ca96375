#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Kmc {

class KovaMetadataContainer;
class XmpMetaObject;

// One mapped field: write stores the member when it is set; copy reads the
// property into the member when the packet holds it and throws
// std::runtime_error with the field's copy text when it cannot be decoded.
struct XmpField {
  std::string key;  // prefix:name of the (first) property
  std::function<void(XmpMetaObject&, const KovaMetadataContainer&)> write;
  std::function<void(const XmpMetaObject&, KovaMetadataContainer&)> copy;
};

// Every field by key: the standard, ACES and interim clip-information
// namespaces, then the camera-metadata namespace.
const std::vector<XmpField>& xmpFields();
const XmpField& xmpField(const std::string& key);

}  // namespace Kmc
