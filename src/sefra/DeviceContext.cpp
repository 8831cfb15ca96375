/*
 * Compares device descriptions and fills in their driver texts. Reading the current context passes
 * each text through its setter, and the vendor setter also derives the vendor type, so text and
 * type stay in step.
 */
#include "sefra/DeviceContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>

#include "platform/gui/GlContext.h"

namespace sefra {

DeviceContext::DeviceContext(int framework, int deviceIndex) : mFramework(framework), mDeviceIndex(deviceIndex) {}

bool DeviceContext::operator==(const DeviceContext& other) const {
  if (mFramework != other.mFramework || mDeviceIndex != other.mDeviceIndex) return false;
  // Because null matches any handle, equality is not transitive: handles 1 and 2 each equal null
  // but not each other.
  return !mHdc || !other.mHdc || mHdc == other.mHdc;
}

std::string DeviceContext::frameworkName(int framework) {
  switch (framework) {
    case kFrameworkInvalid: return "Invalid";
    case kFrameworkOpenGl: return "OpenGL";
    case kFrameworkOpenCl: return "OpenCL";
    case kFrameworkCuda: return "CUDA";
    default: return "Unknown";
  }
}

void DeviceContext::setVendor(const char* text) {
  // Null becomes an empty text here, which contains no rule's word and so classifies as
  // kVendorOther.
  mVendor = text ? text : "";
  mVendorType = classifyVendor(mVendor);
}

void DeviceContext::readCurrentContextStrings() {
  // glGetString without a current context is not allowed: treat it as null.
  const bool current = Platform::currentGlContext() != nullptr;
  auto text = [current](GLenum name) {
    return current ? reinterpret_cast<const char*>(glGetString(name)) : nullptr;
  };
  setRenderer(text(GL_RENDERER));
  setVersion(text(GL_VERSION));
  setVendor(text(GL_VENDOR));
}

int classifyVendor(const std::string& vendor) {
  std::string lower(vendor);
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF, which a plain char above 127 can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Rule {
    const char* word;
    int type;
  };
  // Order matters because the first match wins: "NVIDIA Corporation" and "Intel Corporation" both
  // contain "ati" within "Corporation", so their rules must come before the "ati" one.
  static const Rule rules[] = {{"nvidia", kVendorNvidia},
                               {"intel", kVendorIntel},
                               {"amd", kVendorAmd},
                               {"ati", kVendorAmd},
                               {"advanced micro devices", kVendorAmd}};
  for (const Rule& rule : rules) {
    if (lower.find(rule.word) != std::string::npos) return rule.type;
  }
  return kVendorOther;
}

}  // namespace sefra
