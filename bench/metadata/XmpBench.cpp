// Writing and reading a full metadata container as an XMP packet, beside
// exempi making a like number of property calls and serialising, and
// parsing the same packet.

#include <benchmark/benchmark.h>
#include <exempi/xmp.h>

#include <cstdlib>
#include <string>

#include "metadata/xmp/KovaMetadataContainer.h"
#include "metadata/xmp/XmpPacket.h"

namespace XmpBenchCases {

namespace {

// Chosen for text members: on an equal match the compiler prefers a plain function to the template
// below.
void fillText(Kmc::KovaMetadataContainer& c, Kmc::Field<std::string>& member, const char* name) {
  c.setText(member, name);
}

// Takes the members of every other type and leaves them alone, so one macro can walk the whole
// list; fullContainer gives such members their values by hand.
template <class T>
void fillText(Kmc::KovaMetadataContainer&, Kmc::Field<T>&, const char*) {}

Kmc::KovaMetadataContainer fullContainer() {
  Kmc::KovaMetadataContainer c;
// The stringised member name serves as the text, so each text member gets a value of its own. The
// type and initial columns of the list are not used.
#define KMC_SET_TEXT(type, name, initial) fillText(c, c.name, #name);
  KMC_CONTAINER_MEMBERS(KMC_SET_TEXT)
#undef KMC_SET_TEXT
  c.setText(c.capDate, "2026-03-04 05:06:07");
  c.utcOffset.assign(3600);
  c.altitude.assign(120.5f);
  c.latitude.assign(48.1f);
  c.longitude.assign(11.5f);
  c.chromaticities.assign({{0.64f, 0.33f}, {0.3f, 0.6f}, {0.15f, 0.06f}, {0.3127f, 0.329f}});
  // Counting both corners, 0 to 4095 by 0 to 2159 is a 4096 x 2160 picture.
  c.dataWindow.assign({{0, 0}, {4095, 2159}});
  c.displayWindow.assign({{0, 0}, {4095, 2159}});
  c.videoPixelAspectRatio.assign(1.0f);
  c.videoFrameRate.assign(Kmc::Rational(24, 1));
  // Must come before the write to words[0], as assigning the empty value afterwards would replace
  // that word.
  c.timecode.assign({});
  c.timecode.value.words[0] = 0x01000000;
  c.timecodeRate.assign(24);
  c.ExposureTime.assign(0.02f);
  c.ISOSpeed.assign(800);
  c.LookCdlSlope.assign({1, 1, 1});
  c.LookCdlOffset.assign({0, 0, 0});
  c.LookCdlPower.assign({1, 1, 1});
  c.WbFactor.assign({1, 1, 1});
  c.LookPrintLight.assign({0, 0, 0});
  c.AdoptedNeutral.assign({0.3f, 0.3f});
  // The braced list of pointers needs one common type, so a field of another type cannot be added
  // here.
  for (auto* member : {&c.MatrixRFromR, &c.MatrixGFromG, &c.MatrixBFromB, &c.Pan, &c.Tilt, &c.Roll})
    member->assign(1.0f);
  c.PevEncZoomMax.assign(1000);
  c.HardwareVersion.assign(3);
  c.wbKelvin.assign(5600);
  return c;
}

void BM_XmpWrite(benchmark::State& state) {
  const Kmc::KovaMetadataContainer container = fullContainer();
  for (auto _ : state) {
    char* packet = nullptr;
    Kmc::writeXmpPacket(&packet, container, 1, 10);
    // The packet belongs to the caller. Freeing it inside the loop keeps memory flat over many
    // iterations and makes the release part of the timed cost.
    std::free(packet);
  }
}

void BM_XmpRead(benchmark::State& state) {
  char* packet = nullptr;
  // Written once before the loop, so that only reading is timed.
  Kmc::writeXmpPacket(&packet, fullContainer(), 1, 10);
  for (auto _ : state) {
    // A new container for each pass, so no field carries over from the last read; making and
    // destroying it is timed too.
    Kmc::KovaMetadataContainer container;
    Kmc::readXmpPacket(packet, container);
    benchmark::DoNotOptimize(container);
  }
  std::free(packet);
}

// exempi alone: 150 property calls and a serialisation, toolkit started
// and stopped around them as the mapping does.
void BM_ExempiSetAndSerialize(benchmark::State& state) {
  const char* ns = "http://ns.kovacameras.example/xap/1.0/kovaCameraMetadata/";
  for (auto _ : state) {
    xmp_init();
    // Receives the prefix the toolkit really registered, which may differ from the one suggested.
    XmpStringPtr prefix = xmp_string_new();
    xmp_register_namespace(ns, "kxm", prefix);
    XmpPtr xmp = xmp_new_empty();
    // The names run from Property0 to Property149. Building them is inside the timed loop and
    // counts towards the result.
    for (int i = 0; i < 150; ++i) xmp_set_property(xmp, ns, ("Property" + std::to_string(i)).c_str(), "value", 0);
    XmpStringPtr text = xmp_string_new();
    xmp_serialize_and_format(xmp, text, XMP_SERIAL_OMITPACKETWRAPPER, 0, "", "", 0);
    xmp_string_free(text);
    xmp_free(xmp);
    xmp_string_free(prefix);
    xmp_terminate();
  }
}

// exempi alone parsing our full packet and asking for 150 properties.
void BM_ExempiParseAndGet(benchmark::State& state) {
  char* packet = nullptr;
  Kmc::writeXmpPacket(&packet, fullContainer(), 1, 10);
  // Copied so that the C buffer can be freed before timing starts and the parser can be given a
  // length.
  const std::string text = packet;
  std::free(packet);
  const char* ns = "http://ns.kovacameras.example/xap/1.0/kovaCameraMetadata/";
  for (auto _ : state) {
    xmp_init();
    XmpPtr xmp = xmp_new(text.data(), text.size());
    XmpStringPtr value = xmp_string_new();
    for (int i = 0; i < 150; ++i) {
      const std::string name = "Property" + std::to_string(i);
      // A name the packet lacks costs the lookup alone; the value is fetched only for names that
      // are found.
      if (xmp_has_property(xmp, ns, name.c_str())) xmp_get_property(xmp, ns, name.c_str(), value, nullptr);
    }
    xmp_string_free(value);
    xmp_free(xmp);
    xmp_terminate();
  }
}

}  // namespace

BENCHMARK(BM_XmpWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XmpRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExempiSetAndSerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExempiParseAndGet)->Unit(benchmark::kMicrosecond);

}  // namespace XmpBenchCases
