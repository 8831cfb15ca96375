#include "app/dialogs/ComponentNotices.h"

#include <OpenColorIO/OpenColorIO.h>
#include <OpenEXR/openexr_base.h>
#include <ft2build.h>
#include <lcms2.h>
#include <png.h>
#include <tinyxml.h>
#include <zlib.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include <boost/version.hpp>

// After stdio: the libjpeg header needs FILE and size_t.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/python/EmbeddedPython.h"
#include "sefra/GlLibrary.h"

namespace LMR {

namespace {

std::string joined(int major, int minor, int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string boostNotice() {
  // BOOST_VERSION packs three numbers into one: 108300 splits into 1, 1083 % 1000 = 83 and 0,
  // shown as 1.83.0.
  return "Using boost version " + joined(BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100);
}

// libjpeg keeps its version and copyright in its message table.
std::string jpegNotice() {
  jpeg_error_mgr errors;
  // Fills in the message table without a compressor or decompressor object, which is all this
  // function needs.
  jpeg_std_error(&errors);
  const auto message = [&errors](int code) {
    // Codes past the end of the table give an empty string instead of reading beyond it.
    return code <= errors.last_jpeg_message ? std::string(errors.jpeg_message_table[code]) : std::string();
  };
  return "Using libjpeg version " + message(JMSG_VERSION) + "\n" + message(JMSG_COPYRIGHT) +
         "\nThis software is based in part on the work of the Independent JPEG Group.";
}

std::string zlibNotice() {
  // The macro is the version of the header, the call that of the loaded library; with a shared
  // zlib the two can differ.
  return std::string("Compiled against zlib ") + ZLIB_VERSION + ", running against zlib " + zlibVersion() +
         "\nCopyright (C) Jean-loup Gailly and Mark Adler";
}

// libpng's copyright text opens with its own version line, already given.
std::string pngNotice() {
  std::string copyright = png_get_copyright(nullptr);
  const size_t start = copyright.find("Copyright");
  copyright.erase(0, start == std::string::npos ? 0 : start);
  while (!copyright.empty() && copyright.back() == '\n') copyright.pop_back();
  return std::string("Using libpng version ") + png_get_libpng_ver(nullptr) + "\n" + copyright;
}

std::string freetypeNotice() {
  std::string version = "(unknown)";
  FT_Library library = nullptr;
  // FreeType reports its version through a library handle, so one is opened just for the question.
  // If that fails, the notice says "(unknown)" and there is no handle to release.
  if (FT_Init_FreeType(&library) == 0) {
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    version = joined(major, minor, patch);
    FT_Done_FreeType(library);
  }
  return "Using FreeType version " + version +
         "\nPortions of this software are copyright (C) The FreeType Project (www.freetype.org). All rights "
         "reserved.";
}

std::string tinyxmlNotice() {
  return "Using tinyxml version " + joined(TIXML_MAJOR_VERSION, TIXML_MINOR_VERSION, TIXML_PATCH_VERSION) +
         "\nCopyright (c) Lee Thomason";
}

std::string openExrNotice() {
  int major = 0;
  int minor = 0;
  int patch = 0;
  const char* extra = nullptr;
  exr_get_library_version(&major, &minor, &patch, &extra);
  // extra may be null, and building a std::string from null is undefined. When present it follows
  // the patch number directly, so 1.2.3 with "-dev" reads 1.2.3-dev.
  return "Using OpenEXR " + joined(major, minor, patch) + (extra ? std::string(extra) : std::string()) +
         "\nCopyright (c) Contributors to the OpenEXR Project.\nAll rights reserved.";
}

std::string openColorIoNotice() {
  return std::string("Using OpenColorIO version ") + OCIO_NAMESPACE::GetVersion() +
         "\nCopyright Contributors to the OpenColorIO Project.";
}

std::string glewNotice() {
  const std::string version = sefra::GlLibrary::loaderVersion();
  // An empty answer from the loader is shown as "(unknown)".
  return "Using The OpenGL Extension Wrangler Library version " + (version.empty() ? "(unknown)" : version) +
         "\nCopyright (C) 2008-2017, Nigel Stewart\nCopyright (C) 2002-2008, Milan Ikits\n"
         "Copyright (C) 2002-2008, Marcelo E. Magallon";
}

std::string littleCmsNotice() {
  // The encoded version is a single integer and is printed as it stands, without dots.
  return "Using Little CMS version " + std::to_string(cmsGetEncodedCMMversion()) +
         "\nCopyright (c) Marti Maria Saguer";
}

// The version the runtime library reports; asking needs no running
// interpreter.
std::string pythonNotice() {
  const std::string version = Platform::EmbeddedPython::version();
  // Keeps the part before the first space, so "3.x.y (main, ...)" becomes "3.x.y". Without a
  // space, find returns npos and substr keeps the whole string.
  return "Using Python version " + version.substr(0, version.find(' ')) +
         "\nCopyright (c) Python Software Foundation. All Rights Reserved.";
}

}  // namespace

std::string ComponentNotices::text() {
  const std::vector<std::string> paragraphs = {
      boostNotice(),   jpegNotice(),        zlibNotice(), pngNotice(),       freetypeNotice(), tinyxmlNotice(),
      openExrNotice(), openColorIoNotice(), glewNotice(), littleCmsNotice(), pythonNotice(),
      "All other rights reserved."};
  std::string text;
  for (const std::string& paragraph : paragraphs) {
    // The blank line goes before every paragraph but the first, so A and B become "A\n\nB", and
    // the return adds one final newline.
    if (!text.empty()) text += "\n\n";
    text += paragraph;
  }
  return text + "\n";
}

}  // namespace LMR
