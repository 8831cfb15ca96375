#pragma once

// Namespace URIs of the XMP mapping. The maker's two namespaces live on a
// host of the camera maker, fixed here once: packets carry these URIs.
namespace Kmc::XmpNamespaces {

constexpr const char* kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr const char* kExif = "http://ns.adobe.com/exif/1.0/";
constexpr const char* kExifEX = "http://cipa.jp/exif/1.0/";
constexpr const char* kXmpDM = "http://ns.adobe.com/xmp/1.0/DynamicMedia/";
constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
constexpr const char* kXmp = "http://ns.adobe.com/xap/1.0/";
constexpr const char* kXmpRights = "http://ns.adobe.com/xap/1.0/rights/";
constexpr const char* kXmpMM = "http://ns.adobe.com/xap/1.0/mm/";
constexpr const char* kPhotoshop = "http://ns.adobe.com/photoshop/1.0/";

constexpr const char* kImData = "http://ns.adobe.com/xap/1.0/imageDataCharacteristics/";
constexpr const char* kTs = "http://ns.adobe.com/xap/1.0/timeStamp/";
constexpr const char* kSetup = "http://ns.adobe.com/xap/1.0/setup/";
constexpr const char* kAces = "http://ns.adobe.com/xap/1.0/aces/";
constexpr const char* kAcesInterim = "http://ns.kovacameras.example/xap/1.0/interimACESClipInfo/";
constexpr const char* kKxm = "http://ns.kovacameras.example/xap/1.0/kovaCameraMetadata/";
constexpr const char* kStArea = "http://ns.adobe.com/xap/1.0/sType/Area#";
constexpr const char* kStPoint3D = "http://ns.adobe.com/xap/1.0/sType/Point3D#";

}  // namespace Kmc::XmpNamespaces
