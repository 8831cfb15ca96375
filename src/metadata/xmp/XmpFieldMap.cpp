/*
 * Maps the members of the metadata container to XMP properties through a table whose entries pair
 * a "prefix:Name" key with one function that writes to an XmpMetaObject and one that reads from
 * it. Small builders make the entries, many of them through simple, while values spread over
 * several properties or members have builders of their own. Writing skips unset members, reading
 * skips absent properties, and a load that reports failure ends in a std::runtime_error. The table
 * is built on first use and then shared unchanged, either whole through xmpFields or one entry at
 * a time through xmpField.
 */
#include "metadata/xmp/XmpFieldMap.h"

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpMetaObject.h"
#include "metadata/xmp/XmpNamespaces.h"
#include "metadata/xmp/XmpValueEncodings.h"

namespace Kmc {

namespace {

namespace Enc = XmpValueEncodings;
using C = KovaMetadataContainer;
// Points at a member of the container class rather than of one object, so the same table entry
// works on whichever container is passed in.
template <class T>
using Member = Field<T> C::*;

constexpr const char* kCopy = "could not copy field ##name from XMP Metadata";

// Looks up the part of the key before the colon, so "exif:FocalLength" gives Ns::kExif. A prefix
// that is not in the map makes at() throw std::out_of_range. The builders call this before they
// make their lambdas, so that happens while the table is being built and not during a read or
// write. A new namespace needs its entry here first.
const char* nsOf(const std::string& key) {
  namespace Ns = XmpNamespaces;
  static const std::map<std::string, const char*> prefixes = {
      {"tiff", Ns::kTiff},   {"exif", Ns::kExif},           {"exifEX", Ns::kExifEX},
      {"xmpDM", Ns::kXmpDM}, {"dc", Ns::kDc},               {"xmp", Ns::kXmp},
      {"xmpRights", Ns::kXmpRights}, {"xmpMM", Ns::kXmpMM}, {"photoshop", Ns::kPhotoshop},
      {"aces", Ns::kAces},   {"acesInterim", Ns::kAcesInterim}, {"kxm", Ns::kKxm}};
  return prefixes.at(key.substr(0, key.find(':')));
}

// Gives the part after the first colon, so "exif:FocalLength" becomes "FocalLength". Without a
// colon find returns npos, npos + 1 wraps to 0 and the whole key comes back.
std::string nameOf(const std::string& key) { return key.substr(key.find(':') + 1); }

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

// A stored value that cannot be used ends the read with its own text; other
// decoding failures are for the caller to describe.
void failOnUnusable(const ErrorValue& decoded) {
  // Callers run this before they test isError, because their own failure text would otherwise take
  // the place of the decoder's message.
  if (decoded.code == Enc::kUnusableValueCode) fail(decoded.message);
}

// The four field operations over one property: store writes a set member,
// load decodes into the member (false: not decodable).
template <class T, class Store, class Load>
XmpField simple(const std::string& key, Member<T> member, Store store, Load load, const char* copyText = kCopy) {
  // Namespace and name are worked out once and captured by value, since the lambdas live on in the
  // table after this call returns. copyText is captured as a bare pointer, so it has to be a
  // string literal or other text that lasts as long as the table.
  const char* ns = nsOf(key);
  const std::string name = nameOf(key);
  return {key,
          [=](XmpMetaObject& xmp, const C& c) {
            // An unset member leaves the XMP object untouched; no empty or default value is
            // written for it.
            if ((c.*member).set) store(xmp, ns, name, (c.*member).value);
          },
          [=](const XmpMetaObject& xmp, C& c) {
            // A missing property is no error: the member keeps both its value and its set flag.
            if (!xmp.DoesPropertyExist(ns, name)) return;
            // Starts from the member's present value, so whatever a load leaves untouched is
            // carried over into the assign below.
            T value = (c.*member).value;
            // The load works on the local copy, so a failure throws before the container's member
            // has changed.
            if (!load(xmp, ns, name, value)) fail(copyText);
            (c.*member).assign(value);
          }};
}

// Works as simple does, except that the text read goes into the member through setText instead of
// assign.
XmpField text(const std::string& key, Member<std::string> member) {
  const char* ns = nsOf(key);
  const std::string name = nameOf(key);
  return {key,
          [=](XmpMetaObject& xmp, const C& c) {
            if ((c.*member).set) xmp.SetProperty(ns, name, (c.*member).value);
          },
          [=](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(ns, name)) return;
            std::string value;
            if (!xmp.GetProperty(ns, name, value)) fail(kCopy);
            // Passing c_str() ends the text at its first NUL character, if it holds one.
            c.setText(c.*member, value.c_str());
          }};
}

XmpField textSequence(const std::string& key, Member<std::string> member, const char* copyText) {
  return simple<std::string>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, const std::string& v) {
        // Adds an item instead of setting the property, so the array should not be in the object
        // yet: the load looks only at the first item and would not see one appended behind it.
        xmp.AppendArrayItem(ns, name, v);
      },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, std::string& v) {
        // XMP arrays count from 1. A property that exists but holds no items is a failure with
        // copyText, not an empty text.
        return xmp.CountArrayItems(ns, name) > 0 && xmp.GetArrayItem(ns, name, 1, v);
      },
      copyText);
}

XmpField integer(const std::string& key, Member<int32_t> member, const char* copyText = kCopy) {
  return simple<int32_t>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t v) { xmp.SetProperty_Int(ns, name, v); },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t& v) {
        return xmp.GetProperty_Int(ns, name, v);
      },
      copyText);
}

// An integer member narrower than 32 bits; a value outside its range fails.
template <class T>
XmpField narrow(const std::string& key, Member<T> member) {
  return simple<T>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, T v) {
        xmp.SetProperty_Int(ns, name, static_cast<int32_t>(v));
      },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, T& v) {
        // The value is read at 32 bits and tested before the cast. With a uint16_t member 65535
        // passes and 65536 fails, where a bare cast would have turned it into 0. Negative values
        // fail even if T is signed. T has to stay narrower than 32 bits, because the maximum of a
        // uint32_t would become -1 in this test and reject every value.
        int32_t read = 0;
        if (!xmp.GetProperty_Int(ns, name, read)) return false;
        if (read < 0 || read > static_cast<int32_t>(std::numeric_limits<T>::max())) return false;
        v = static_cast<T>(read);
        return true;
      });
}

XmpField boolInteger(const std::string& key, Member<bool> member) {
  return simple<bool>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, bool v) { xmp.SetProperty_Int(ns, name, v ? 1 : 0); },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, bool& v) {
        int32_t read = 0;
        if (!xmp.GetProperty_Int(ns, name, read)) return false;
        // Any nonzero integer counts as true, so a stored 2 would be written back as 1.
        v = read != 0;
        return true;
      });
}

XmpField boolean(const std::string& key, Member<bool> member) {
  return simple<bool>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, bool v) { xmp.SetProperty_Bool(ns, name, v); },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, bool& v) {
        return xmp.GetProperty_Bool(ns, name, v);
      });
}

XmpField real(const std::string& key, Member<float> member) {
  return simple<float>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, float v) { xmp.SetProperty_Float(ns, name, v); },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, float& v) {
        double read = 0;
        if (!xmp.GetProperty_Float(ns, name, read)) return false;
        // The property arrives in double precision, and digits beyond what a float can hold are
        // lost here.
        v = static_cast<float>(read);
        return true;
      });
}

// A float member written as a rational; read back as the quotient.
XmpField rationalFloat(const std::string& key, Member<float> member) {
  return simple<float>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, float v) {
        Enc::writeRational(xmp, ns, name, Enc::rationalFromFloat(v));
      },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, float& v) {
        Rational r;
        if (Enc::decodeRational(xmp, ns, name, r).isError) return false;
        // Only the quotient is kept: 50/1 and 500/10 load as the same float, and a later write
        // makes a new rational from that float. Members that must keep numerator and denominator
        // use rational instead.
        v = Enc::quotient(r);
        return true;
      });
}

XmpField rational(const std::string& key, Member<Rational> member) {
  return simple<Rational>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, const Rational& v) {
        Enc::writeRational(xmp, ns, name, v);
      },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, Rational& v) {
        return !Enc::decodeRational(xmp, ns, name, v).isError;
      });
}

XmpField vec2(const std::string& key, Member<Vec2> member) {
  // writeVec2 already takes its arguments in the order simple uses for a store, so it is passed as
  // it is. Only the decoder needs a wrapper, which turns its ErrorValue into the bool that simple
  // tests.
  return simple<Vec2>(key, member, Enc::writeVec2, [](const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec2& v) {
    return !Enc::decodeVec2(xmp, ns, name, v).isError;
  });
}

XmpField vec3(const std::string& key, Member<Vec3> member) {
  return simple<Vec3>(key, member, Enc::writeVec3, [](const XmpMetaObject& xmp, const char* ns, const std::string& name, Vec3& v) {
    return !Enc::decodeVec3(xmp, ns, name, v).isError;
  });
}

XmpField area(const std::string& key, Member<Box> member) {
  return simple<Box>(key, member, Enc::writeArea,
                     [](const XmpMetaObject& xmp, const char* ns, const std::string& name, Box& v) {
                       // Two kinds of failure part ways here: an unusable value throws at once
                       // with the decoder's message, while other errors return false and let
                       // simple throw its general text.
                       const ErrorValue decoded = Enc::decodeArea(xmp, ns, name, v);
                       failOnUnusable(decoded);
                       return !decoded.isError;
                     });
}

template <class T>
XmpField point(const std::string& key, Member<T> member) {
  return simple<T>(
      key, member,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, const T& v) {
        // Only x, y and z are used, so one builder serves both positions and directions, whatever
        // their struct is called.
        Enc::writePoint(xmp, ns, name, v.x, v.y, v.z);
      },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, T& v) {
        // The load returns true without looking at a result, so simple never throws its copy text
        // for a point. A coordinate that decodePoint leaves alone keeps the value the container
        // had before.
        Enc::decodePoint(xmp, ns, name, v.x, v.y, v.z);
        return true;
      });
}

XmpField gps(const std::string& key, Member<float> member, const char* letters, const char* label) {
  const char* ns = nsOf(key);
  const std::string name = nameOf(key);
  // Put together at run time, so it is held as a std::string that the lambda copies; a bare
  // pointer, as simple keeps, would dangle once this function returns.
  const std::string copyText = std::string("could not copy ") + label + " from XMP metadata: ";
  const std::string property = nameOf(key);
  return {key,
          [=](XmpMetaObject& xmp, const C& c) {
            // letters holds the two direction letters of this axis, "NS" for latitude and "EW" for
            // longitude, and is needed for writing only.
            if ((c.*member).set) xmp.SetProperty(ns, name, Enc::gpsText((c.*member).value, letters));
          },
          [=](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(ns, name)) return;
            std::string value;
            if (!xmp.GetProperty(ns, name, value)) fail(copyText + "Could not retrieve " + property + " from XMP metadata");
            float degrees = 0;
            // Parses into a local, so the member changes only after the whole text has been
            // understood.
            if (!Enc::parseGps(value, degrees))
              fail(copyText + "Found " + property + " in " + property + " but could not parse it");
            (c.*member).assign(degrees);
          }};
}

XmpField chromaticities() {
  using XmpNamespaces::kTiff;
  // One entry covers two properties but is listed under this key alone; looking up
  // "tiff:WhitePoint" finds nothing.
  return {"tiff:PrimaryChromaticities",
          [](XmpMetaObject& xmp, const C& c) {
            if (!c.chromaticities.set) return;
            const Chromaticities& v = c.chromaticities.value;
            // The three calls name the same property and the read expects six rationals there, so
            // writeVec2 has to append each pair. The order red, green, blue is part of the format,
            // since the read assigns the pairs by position.
            for (const Vec2& primary : {v.red, v.green, v.blue}) Enc::writeVec2(xmp, kTiff, "PrimaryChromaticities", primary);
            Enc::writeVec2(xmp, kTiff, "WhitePoint", v.white);
          },
          [](const XmpMetaObject& xmp, C& c) {
            // Both properties are needed. If just one is present the member stays as it was,
            // without an error.
            if (!xmp.DoesPropertyExist(kTiff, "PrimaryChromaticities") || !xmp.DoesPropertyExist(kTiff, "WhitePoint"))
              return;
            Rational primaries[6];
            Rational white[2];
            if (Enc::decodeRationals(xmp, kTiff, "PrimaryChromaticities", primaries, 6).isError ||
                Enc::decodeRationals(xmp, kTiff, "WhitePoint", white, 2).isError)
              fail("Can't read RGB chromaticities and white point from XMP data");
            Chromaticities v;
            Vec2* targets[] = {&v.red, &v.green, &v.blue};
            // Pairs lie one after the other as x, y: for i = 1 the indexes are 2 and 3, which is
            // the green primary.
            for (int i = 0; i < 3; ++i) *targets[i] = {Enc::quotient(primaries[2 * i]), Enc::quotient(primaries[2 * i + 1])};
            v.white = {Enc::quotient(white[0]), Enc::quotient(white[1])};
            c.chromaticities.assign(v);
          }};
}

XmpField altitude() {
  using XmpNamespaces::kExif;
  return {"exif:GPSAltitudeRef",
          [](XmpMetaObject& xmp, const C& c) {
            if (!c.altitude.set) return;
            // Sign and size are stored apart: -12.5 gives a reference of 1 and a rational for
            // 12.5, and 12.5 gives 0 with the same rational. fabs is needed because the sign is
            // already in the reference.
            xmp.SetProperty_Int(kExif, "GPSAltitudeRef", c.altitude.value < 0 ? 1 : 0);
            Enc::writeRational(xmp, kExif, "GPSAltitude", Enc::rationalFromFloat(std::fabs(c.altitude.value)));
          },
          [](const XmpMetaObject& xmp, C& c) {
            // A height without its reference, or a reference without a height, is ignored rather
            // than guessed at.
            if (!xmp.DoesPropertyExist(kExif, "GPSAltitudeRef") || !xmp.DoesPropertyExist(kExif, "GPSAltitude")) return;
            int32_t reference = 0;
            Rational value;
            if (!xmp.GetProperty_Int(kExif, "GPSAltitudeRef", reference) ||
                Enc::decodeRational(xmp, kExif, "GPSAltitude", value).isError)
              fail("could not copy field altitude from XMP Metadata");
            // Only a reference of exactly 1 makes the value negative; other numbers read as
            // positive.
            c.altitude.assign(reference == 1 ? -Enc::quotient(value) : Enc::quotient(value));
          }};
}

XmpField lineOrder() {
  using XmpNamespaces::kTiff;
  // Member and property use different numbers: 0 is stored as 0 and any other value as 4. On
  // reading 4 becomes 1, so a member of 2 would come back as 1, and a stored number other than 0
  // or 4 fails.
  return simple<int32_t>(
      "tiff:Orientation", &C::lineOrder,
      [](XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t v) { xmp.SetProperty_Int(ns, name, v == 0 ? 0 : 4); },
      [](const XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t& v) {
        int32_t read = 0;
        if (!xmp.GetProperty_Int(ns, name, read) || (read != 0 && read != 4)) return false;
        v = read == 0 ? 0 : 1;
        return true;
      },
      "could not copy field lineOrder from XMP Metadata");
}

XmpField createDate() {
  using XmpNamespaces::kXmp;
  return {"xmp:CreateDate",
          [](XmpMetaObject& xmp, const C& c) {
            // One property carries two members. The offset goes out only together with a capture
            // date, and its set flag is passed along so that writeCreateDate can tell a missing
            // offset from one of 0.
            if (c.capDate.set)
              Enc::writeCreateDate(xmp, kXmp, "CreateDate", c.capDate.value, c.utcOffset.set, c.utcOffset.value);
          },
          [](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(kXmp, "CreateDate")) return;
            std::string date;
            float offset = 0;
            if (Enc::decodeCreateDate(xmp, kXmp, "CreateDate", date, offset).isError)
              fail("could not copy field capDate from XMP Metadata");
            c.setText(c.capDate, date.c_str());
            // A successful read marks the offset as set too; it is 0 unless decodeCreateDate
            // changed it.
            c.utcOffset.assign(offset);
          }};
}

XmpField dcFormat() {
  using XmpNamespaces::kDc;
  return {"dc:format",
          [](XmpMetaObject& xmp, const C& c) {
            // Only a flag of 1 is written. A flag of 0 leaves no property behind, so after a round
            // trip into a fresh container it is not assigned at all.
            if (c.acesImageContainerFlag.set && c.acesImageContainerFlag.value == 1) xmp.SetProperty(kDc, "format", "img/aces");
          },
          [](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(kDc, "format")) return;
            std::string value;
            if (!xmp.GetProperty(kDc, "format", value)) fail("could not copy field acesImageContainerFlag from XMP Metadata");
            // Any format other than "img/aces" sets the flag to 0, so a present property always
            // assigns the member.
            c.acesImageContainerFlag.assign(value == "img/aces" ? 1 : 0);
          }};
}

XmpField screenArea() {
  using XmpNamespaces::kXmpDM;
  return {"xmpDM:screenArea",
          [](XmpMetaObject& xmp, const C& c) {
            // The container holds only a center and a width, so the height of the box must be
            // worked out from the display window and the pixel aspect ratio. If one of the four is
            // unset no box is written.
            if (!c.screenAreaCenter.set || !c.screenAreaWidth.set || !c.displayWindow.set || !c.videoPixelAspectRatio.set)
              return;
            const Box& display = c.displayWindow.value;
            // The window's max is inclusive: 0 to 1919 is 1920 wide. The 1.0 also moves the sum to
            // floating point before the subtraction.
            const double width = display.max.x + 1.0 - display.min.x;
            const double height = display.max.y + 1.0 - display.min.y;
            const double a = c.screenAreaWidth.value / 2.0;
            // a and b are half the width and half the height. For a width of 2, a 1920 by 1080
            // window and a pixel aspect of 1, a is 1 and b is 2 * 1080 / 1920 / 1 / 2 = 0.5625.
            // Around a center of (0, 0) the box runs from (-1, -0.5625) to (1, 0.5625).
            const double b = c.screenAreaWidth.value * height / width / c.videoPixelAspectRatio.value / 2.0;
            const Vec2& center = c.screenAreaCenter.value;
            Box box;
            box.min = {static_cast<float>(center.x - a), static_cast<float>(center.y - b)};
            box.max = {static_cast<float>(center.x + a), static_cast<float>(center.y + b)};
            Enc::writeArea(xmp, kXmpDM, "screenArea", box);
          },
          [](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(kXmpDM, "screenArea")) return;
            Box box;
            const ErrorValue decoded = Enc::decodeArea(xmp, kXmpDM, "screenArea", box);
            failOnUnusable(decoded);
            if (decoded.isError) fail("Can't retrieve screenArea metadata from XMP");
            // Undoes the write: the box from (-1, -0.5625) to (1, 0.5625) gives center (0, 0) and
            // width 2. The height is not kept, because the next write derives it again.
            c.screenAreaCenter.assign({(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2});
            c.screenAreaWidth.assign(box.max.x - box.min.x);
          }};
}

// The name xmpDM:timeFormat gets, or empty when none fits.
std::string timeFormatOf(const C& c) {
  std::string name;
  // timecodeRate only decides whether there is a format at all; the name itself comes from
  // videoFrameRate and the drop flag.
  if (!c.timecodeRate.set) return name;
  // The drop flag is the top bit of the third timecode word; without a timecode it counts as
  // false.
  const bool drop = c.timecode.set && (c.timecode.value.words[2] & 0x80000000u) != 0;
  // On an error the name is cleared, so callers need to test only for an empty string.
  if (Enc::timeFormatName(c.videoFrameRate.value, drop, name).isError) name.clear();
  return name;
}

// A timecode is written only with a time format, so the packet reads back.
XmpField timeValue() {
  using XmpNamespaces::kXmpDM;
  return {"xmpDM:timeValue",
          [](XmpMetaObject& xmp, const C& c) {
            // Uses the same timeFormatOf as the timeFormat entry, so whenever a value is written
            // that entry writes the matching format.
            if (c.timecode.set && !timeFormatOf(c).empty())
              xmp.SetProperty(kXmpDM, "timeValue", Enc::timecodeText(c.timecode.value));
          },
          [](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(kXmpDM, "timeValue")) return;
            std::string text;
            std::string format;
            // The results of both calls go unchecked on purpose of the flow below: a text that
            // could not be fetched reaches decodeTimecode as it is, and the decoder decides. The
            // format comes straight from the XMP object, so this entry does not depend on
            // timeFormat having been read first.
            xmp.GetProperty(kXmpDM, "timeValue", text);
            xmp.GetProperty(kXmpDM, "timeFormat", format);
            // Starts from the present timecode, so parts that decodeTimecode does not fill keep
            // their old contents.
            TimecodeRecord timecode = c.timecode.value;
            const ErrorValue decoded = Enc::decodeTimecode(text, format, timecode);
            failOnUnusable(decoded);
            if (decoded.isError) fail("could not copy timecode from XMP metadata");
            c.timecode.assign(timecode);
          }};
}

XmpField timeFormat() {
  using XmpNamespaces::kXmpDM;
  return {"xmpDM:timeFormat",
          [](XmpMetaObject& xmp, const C& c) {
            const std::string name = timeFormatOf(c);
            if (!name.empty()) xmp.SetProperty(kXmpDM, "timeFormat", name);
          },
          [](const XmpMetaObject& xmp, C& c) {
            if (!xmp.DoesPropertyExist(kXmpDM, "timeFormat")) return;
            std::string name;
            if (!xmp.GetProperty(kXmpDM, "timeFormat", name)) fail("could not copy field timecodeRate from XMP Metadata");
            // The lookup yields three results but only the rate is stored; the exact frame rate
            // has its own property, xmpDM:videoFrameRate.
            int rate = 0;
            bool fractional = false;
            bool drop = false;
            if (Enc::lookUpTimeFormat(name, rate, fractional, drop).isError)
              fail("could not parse stored time format into timecode rate, or determine whether frame rate was "
                   "fractional, or had drop-frame flag");
            c.timecodeRate.assign(rate);
          }};
}

std::vector<XmpField> buildFields() {
  std::vector<XmpField> fields = {
      vec2("kxm:AdoptedNeutral", &C::AdoptedNeutral),
      chromaticities(),
      area("aces:dataWindow", &C::dataWindow),
      area("aces:displayWindow", &C::displayWindow),
      lineOrder(),
      rationalFloat("xmpDM:videoPixelAspectRatio", &C::videoPixelAspectRatio),
      screenArea(),
      dcFormat(),
      altitude(),
      simple<float>(
          "aces:aperture", &C::aperture,
          [](XmpMetaObject& xmp, const char* ns, const std::string& name, float v) {
            // The value passes through a rational and back before it is written, so the stored
            // number is the one the rational form stands for, though the property itself is a
            // plain float.
            xmp.SetProperty_Float(ns, name, Enc::quotient(Enc::rationalFromFloat(v)));
          },
          [](const XmpMetaObject& xmp, const char* ns, const std::string& name, float& v) {
            double read = 0;
            if (!xmp.GetProperty_Float(ns, name, read)) return false;
            v = static_cast<float>(read);
            return true;
          }),
      text("xmp:CreatorTool", &C::CreatorTool),
      text("aces:cameraIdentifier", &C::cameraIdentifier),
      text("xmpDM:cameraLabel", &C::cameraLabel),
      text("tiff:Make", &C::Make),
      text("tiff:Model", &C::Model),
      point("aces:cameraPosition", &C::cameraPosition),
      text("exifEX:BodySerialNumber", &C::BodySerialNumber),
      point("aces:cameraUpDirection", &C::cameraUpDirection),
      point("aces:cameraViewingDirection", &C::cameraViewingDirection),
      createDate(),
      rational("xmpDM:videoCaptureRate", &C::videoCaptureRate),
      text("xmpDM:comment", &C::comment),
      real("aces:convergenceDistance", &C::convergenceDistance),
      textSequence("dc:creator", &C::creator, "could not copy field creator from XMP Metadata"),
      simple<float>(
          "exif:ExposureTime", &C::ExposureTime,
          [](XmpMetaObject& xmp, const char* ns, const std::string& name, float v) {
            // Counts in millionths: 0.0208333 becomes 20833/1000000 and reads back as 0.020833.
            // The numerator must fit an int, which with 32 bits holds for values up to about 2147.
            Enc::writeRational(xmp, ns, name, Rational(static_cast<int>(std::lround(v * 1000000.0)), 1000000u));
          },
          [](const XmpMetaObject& xmp, const char* ns, const std::string& name, float& v) {
            Rational r;
            if (Enc::decodeRational(xmp, ns, name, r).isError) return false;
            v = Enc::quotient(r);
            return true;
          }),
      rationalFloat("exif:FocalLength", &C::FocalLength),
      rationalFloat("exif:SubjectDistance", &C::SubjectDistance),
      rational("xmpDM:videoFrameRate", &C::videoFrameRate),
      text("aces:imageDigestMD5", &C::imageDigestMD5),
      integer("aces:imageCounter", &C::imageCounter),
      real("xmpDM:rotationAngle", &C::rotationAngle),
      real("aces:interocularDistance", &C::interocularDistance),
      simple<float>(
          "exifEX:ISOSpeed", &C::ISOSpeed,
          [](XmpMetaObject& xmp, const char* ns, const std::string& name, float v) {
            // The property is an integer, so fractions are rounded to the nearest whole number:
            // 799.6 is stored as 800 and loads as 800.
            xmp.SetProperty_Int(ns, name, static_cast<int32_t>(std::lround(v)));
          },
          [](const XmpMetaObject& xmp, const char* ns, const std::string& name, float& v) {
            int32_t read = 0;
            if (!xmp.GetProperty_Int(ns, name, read)) return false;
            v = static_cast<float>(read);
            return true;
          }),
      gps("exif:GPSLatitude", &C::latitude, "NS", "latitude"),
      text("exifEX:LensMake", &C::LensMake),
      text("exifEX:LensModel", &C::LensModel),
      text("exifEX:LensSerialNumber", &C::LensSerialNumber),
      text("acesInterim:location", &C::location),
      gps("exif:GPSLongitude", &C::longitude, "EW", "longitude"),
      text("aces:metadataDigestMD5", &C::metadataDigestMD5),
      simple<int32_t>(
          "aces:originalImageFlag", &C::originalImageFlag,
          [](XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t v) { xmp.SetProperty_Bool(ns, name, v != 0); },
          [](const XmpMetaObject& xmp, const char* ns, const std::string& name, int32_t& v) {
            // An integer member stored as an XMP boolean: any nonzero value is written as true and
            // comes back as 1.
            bool read = false;
            if (!xmp.GetProperty_Bool(ns, name, read)) return false;
            v = read ? 1 : 0;
            return true;
          }),
      textSequence("xmpRights:Owner", &C::owner, "could not copy field owner from XMP Metadata"),
      text("aces:recorderFirmwareVersion", &C::recorderFirmwareVersion),
      text("aces:recorderMake", &C::recorderMake),
      text("aces:recorderModel", &C::recorderModel),
      text("aces:recorderSerialNumber", &C::recorderSerialNumber),
      text("aces:reelName", &C::reelName),
      text("xmpDM:storageSerialNumber", &C::storageSerialNumber),
      timeValue(),
      timeFormat(),
      text("xmpMM:DocumentID", &C::DocumentID),
      text("acesInterim:cameraClipName", &C::cameraClipName),
      text("kxm:CameraOperator", &C::CameraOperator),
      boolInteger("acesInterim:circleTake", &C::circleTake),
      text("acesInterim:company", &C::company),
      text("acesInterim:director", &C::director),
      text("acesInterim:cinematographer", &C::cinematographer),
      text("acesInterim:production", &C::production),
      text("acesInterim:sceneName", &C::sceneName),
      real("acesInterim:shutterAngle", &C::shutterAngle),
      text("acesInterim:takeName", &C::takeName),
      integer("acesInterim:wbKelvin", &C::wbKelvin),
      // The camera-metadata namespace, in the order the writer emits it.
      text("kxm:KovaUuid", &C::KovaUuid),
      text("kxm:BayerColorOrder", &C::BayerColorOrder),
      integer("kxm:HardwareVersion", &C::HardwareVersion),
      text("kxm:LookCdlMode", &C::LookCdlMode),
      vec3("kxm:LookCdlSlope", &C::LookCdlSlope),
      vec3("kxm:LookCdlOffset", &C::LookCdlOffset),
      vec3("kxm:LookCdlPower", &C::LookCdlPower),
      text("kxm:EyeIndex", &C::EyeIndex),
      integer("kxm:ColorVersion", &C::ColorVersion),
      real("kxm:Dst", &C::Dst),
      text("kxm:ImageOrient", &C::ImageOrient),
      text("kxm:UnitPref", &C::UnitPref),
      narrow("kxm:PevEncZoomMax", &C::PevEncZoomMax),
      narrow("kxm:PevEncZoomMin", &C::PevEncZoomMin),
      narrow("kxm:PevEncZoomRaw", &C::PevEncZoomRaw),
      narrow("kxm:ZunEncZoomRaw", &C::ZunEncZoomRaw),
      narrow("kxm:PevEncFocusMax", &C::PevEncFocusMax),
      narrow("kxm:PevEncFocusMin", &C::PevEncFocusMin),
      narrow("kxm:PevEncFocusRaw", &C::PevEncFocusRaw),
      narrow("kxm:ZunEncFocusRaw", &C::ZunEncFocusRaw),
      narrow("kxm:PevEncIrisMax", &C::PevEncIrisMax),
      narrow("kxm:PevEncIrisMin", &C::PevEncIrisMin),
      narrow("kxm:PevEncIrisRaw", &C::PevEncIrisRaw),
      narrow("kxm:ZunEncIrisRaw", &C::ZunEncIrisRaw),
      text("kxm:PevLagType", &C::PevLagType),
      narrow("kxm:PevLagValue", &C::PevLagValue),
      real("kxm:LensLinearIris", &C::LensLinearIris),
      text("kxm:lensType", &C::lensType),
      text("kxm:LookFileName", &C::LookFileName),
      text("kxm:LookLiveGrading", &C::LookLiveGrading),
      text("kxm:LookLutMode", &C::LookLutMode),
      real("kxm:MatrixRFromR", &C::MatrixRFromR),
      real("kxm:MatrixRFromG", &C::MatrixRFromG),
      real("kxm:MatrixRFromB", &C::MatrixRFromB),
      real("kxm:MatrixGFromR", &C::MatrixGFromR),
      real("kxm:MatrixGFromG", &C::MatrixGFromG),
      real("kxm:MatrixGFromB", &C::MatrixGFromB),
      real("kxm:MatrixBFromR", &C::MatrixBFromR),
      real("kxm:MatrixBFromG", &C::MatrixBFromG),
      real("kxm:MatrixBFromB", &C::MatrixBFromB),
      real("kxm:MatrixROffset", &C::MatrixROffset),
      real("kxm:MatrixGOffset", &C::MatrixGOffset),
      real("kxm:MatrixBOffset", &C::MatrixBOffset),
      boolInteger("kxm:MirrorShutterOn", &C::MirrorShutterOn),
      narrow("kxm:ZunEncFocusMax", &C::ZunEncFocusMax),
      narrow("kxm:ZunEncZoomMin", &C::ZunEncZoomMin),
      narrow("kxm:ZunEncZoomMax", &C::ZunEncZoomMax),
      narrow("kxm:ZunEncFocusMin", &C::ZunEncFocusMin),
      narrow("kxm:ZunEncIrisMax", &C::ZunEncIrisMax),
      narrow("kxm:ZunEncIrisMin", &C::ZunEncIrisMin),
      text("kxm:MasterSlave", &C::MasterSlave),
      text("kxm:MulticamPartner", &C::MulticamPartner),
      real("kxm:NdFilterDensity", &C::NdFilterDensity),
      text("kxm:NdFilterType", &C::NdFilterType),
      boolean("kxm:NoiseReductionApplied", &C::NoiseReductionApplied),
      text("kxm:NoiseReductionMode", &C::NoiseReductionMode),
      real("kxm:NoiseReductionStrength", &C::NoiseReductionStrength),
      real("kxm:Pan", &C::Pan),
      vec3("kxm:LookPrintLight", &C::LookPrintLight),
      narrow("kxm:Product", &C::Product),
      text("kxm:EncLagTypeRaw", &C::EncLagTypeRaw),
      narrow("kxm:EncLagValueRaw", &C::EncLagValueRaw),
      real("kxm:Roll", &C::Roll),
      real("kxm:LookSaturation", &C::LookSaturation),
      real("kxm:Sharpness", &C::Sharpness),
      text("kxm:SmpteUuid", &C::SmpteUuid),
      text("kxm:SoundRollName", &C::SoundRollName),
      text("kxm:SupVersion", &C::SupVersion),
      narrow("kxm:SubProduct", &C::SubProduct),
      text("kxm:ColorGamma", &C::ColorGamma),
      real("kxm:Tilt", &C::Tilt),
      real("kxm:TimeBase", &C::TimeBase),
      integer("kxm:WbTintCc", &C::WbTintCc),
      boolInteger("kxm:DiagUsrPxlMpAct", &C::DiagUsrPxlMpAct),
      text("kxm:UserInfo1", &C::UserInfo1),
      text("kxm:UserInfo2", &C::UserInfo2),
      boolInteger("kxm:Variframe", &C::Variframe),
      vec3("kxm:WbFactor", &C::WbFactor),
  };
  return fields;
}

}  // namespace

const std::vector<XmpField>& xmpFields() {
  // Built on the first call and never changed afterwards, so the references and entry addresses
  // handed out stay valid. An exception from buildFields leaves it unbuilt, and the next call
  // tries again.
  static const std::vector<XmpField> fields = buildFields();
  return fields;
}

const XmpField& xmpField(const std::string& key) {
  static const std::unordered_map<std::string, const XmpField*> byKey = [] {
    std::unordered_map<std::string, const XmpField*> index;
    // The index stores pointers into the vector, which is sound only because that vector never
    // grows or moves. With a repeated key emplace would keep the first entry.
    for (const XmpField& field : xmpFields()) index.emplace(field.key, &field);
    return index;
  }();
  const auto found = byKey.find(key);
  // An unknown key is a mistake in the calling code and not in the metadata, hence logic_error
  // where the readers throw runtime_error. Partner properties such as "exif:GPSAltitude" also end
  // here, since only the entry's own key is indexed.
  if (found == byKey.end()) throw std::logic_error("no XMP field " + key);
  return *found->second;
}

}  // namespace Kmc
