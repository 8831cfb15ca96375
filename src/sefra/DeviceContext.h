#pragma once

#include <string>

namespace sefra {

// Framework numbers.
constexpr int kFrameworkInvalid = 0;
constexpr int kFrameworkOpenGl = 1;
constexpr int kFrameworkOpenCl = 2;
constexpr int kFrameworkCuda = 3;

// Vendor types.
constexpr int kVendorOther = 0;
constexpr int kVendorNvidia = 1;
constexpr int kVendorAmd = 2;
constexpr int kVendorIntel = 3;

// Describes one GPU device: its framework, the native window its contexts
// draw into (the "device-context handle"), and the renderer, vendor and
// version texts the driver reports. A plain value, copied freely.
class DeviceContext {
 public:
  DeviceContext() = default;
  DeviceContext(int framework, int deviceIndex);
  virtual ~DeviceContext() = default;

  // Equal when framework and device index match and the window handles match;
  // a null handle on either side matches any handle.
  bool operator==(const DeviceContext& other) const;
  bool operator!=(const DeviceContext& other) const { return !(*this == other); }

  int getFramework() const { return mFramework; }
  std::string getFrameworkName() const { return frameworkName(mFramework); }
  static std::string frameworkName(int framework);

  void* getHdc() const { return mHdc; }
  void setHdc(void* handle) { mHdc = handle; }
  std::string getRenderer() const { return mRenderer; }
  void setRenderer(const char* text) { mRenderer = text ? text : "unknown"; }
  std::string getVendor() const { return mVendor; }
  void setVendor(const char* text);
  int getVendorType() const { return mVendorType; }
  std::string getVersion() const { return mVersion; }
  void setVersion(const char* text) { mVersion = text ? text : "unknown"; }
  int getDeviceIndex() const { return mDeviceIndex; }
  void setDeviceIndex(int index) { mDeviceIndex = index; }
  int getParameter1() const { return mParameter1; }
  void setParameter1(int value) { mParameter1 = value; }
  int getParameter2() const { return mParameter2; }
  void setParameter2(int value) { mParameter2 = value; }
  bool getOption1() const { return mOption1; }
  bool isOption1Clear() const { return !mOption1; }
  void setOption1(bool value) { mOption1 = value; }
  bool getOption2() const { return mOption2; }
  bool isOption2Clear() const { return !mOption2; }
  void setOption2(bool value) { mOption2 = value; }

  // Reads renderer, version and vendor of the context current on the calling
  // thread (null strings when none is current).
  void readCurrentContextStrings();

 private:
  int mFramework = kFrameworkInvalid;
  void* mHdc = nullptr;
  std::string mRenderer = "not set";
  std::string mVendor = "not set";
  int mVendorType = kVendorOther;
  std::string mVersion = "not set";
  int mDeviceIndex = 0;
  int mParameter1 = 0;
  int mParameter2 = 0;
  bool mOption1 = true;
  bool mOption2 = true;
};

// Classifies a vendor text by the first of "nvidia", "intel", "amd", "ati"
// and "advanced micro devices" found in it, ignoring case.
int classifyVendor(const std::string& vendor);

}  // namespace sefra
