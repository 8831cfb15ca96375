// The writer's configuration builder: defaults, setters and their refusals,
// creator names, the completeness check and the choices essence types make.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfDictionary.h"
#include "clips/mxf/KovaMxfFile.h"
#include "MxfLogCapture.h"

namespace MxfBuilderTests {

namespace {

// Lets unique_ptr release builders through the library's own function, also when an assertion
// leaves a test early.
struct BuilderDeleter {
  void operator()(kovamxf_builder_t* builder) const { kovamxf_builder_destroy(builder); }
};
using Builder = std::unique_ptr<kovamxf_builder_t, BuilderDeleter>;

using LogCapture = ClipTests::MxfLogCapture;

// Claims that all bytes were written by returning size, without touching the buffer. It serves as
// a non-null write callback.
int64_t write_nothing(kovamxf_media_buffer_t*, uint64_t, const kovamxf_position_t*, uint64_t size, void*,
                      kovamxf_media_buffer_t*) {
  return int64_t(size);
}

// Looks the label up in the library's dictionary, so the tests pass the same key bytes that the
// library itself holds.
const uint8_t* label(kovamxf_ul_id id) { return kovamxf_ul(id)->key; }

// Every setter a clip of the container needs, by name, so that a test can
// leave one out.
using Setter = std::pair<const char*, std::function<void(kovamxf_builder_t*)>>;
// Essence types stay at index 0 because choosing them resets the picture and audio settings; any
// such setter placed before them would lose its effect. CompletenessByContainer relies on this
// position too when it starts leaving out at index 1. The list has 10 entries for raw, 10 for MPEG
// and 15 for ProRes.
std::vector<Setter> setters_for(uint32_t video) {
  std::vector<Setter> setters = {
      {"essence", [video](kovamxf_builder_t* b) { ASSERT_EQ(kovamxfb_essence_types(b, video, 3), 0); }},
      {"audio", [](kovamxf_builder_t* b) { kovamxfb_audio_params(b, 2, 48000, 24); }},
      {"creator", [](kovamxf_builder_t* b) { kovamxfb_creator_cstr(b, "KOVA", "Lumora", "1.0", nullptr, nullptr); }},
      {"framerate", [](kovamxf_builder_t* b) { kovamxfb_framerate(b, 25, 1, 0, 0); }},
      {"container", [](kovamxf_builder_t* b) { kovamxfb_video_container_res(b, 1920, 1080); }},
      {"depth", [](kovamxf_builder_t* b) { kovamxfb_video_bit_depth(b, 10); }},
      {"aspect", [](kovamxf_builder_t* b) { kovamxfb_video_aspect_ratio(b, uint64_t(9) << 32 | 16); }},
      {"encoder", [](kovamxf_builder_t* b) { kovamxfb_video_encoder_alignment(b, 4096, 4096); }},
  };
  auto add = [&](const char* name, std::function<void(kovamxf_builder_t*)> f) { setters.emplace_back(name, f); };
  // Only raw pictures need a Bayer pattern.
  if (video == KOVAMXF_VIDEO_KOVARAW) add("bayer", [](kovamxf_builder_t* b) { kovamxfb_video_bayer_pattern(b, 2); });
  if (video != KOVAMXF_VIDEO_MPEG)
    add("scanning", [](kovamxf_builder_t* b) { kovamxfb_video_scanning_direction(b, 0); });
  // Compressed pictures need a display resolution and an average rate. The 220 Mbit/s set here is
  // also what FrameSizeEstimates calculates with.
  if (video != KOVAMXF_VIDEO_KOVARAW) {
    add("display", [](kovamxf_builder_t* b) { kovamxfb_video_display_res(b, 1920, 1080); });
    add("rate", [](kovamxf_builder_t* b) { kovamxfb_average_rate(b, 220000000); });
  }
  // ProRes is the one container here whose coding and colour labels have to be supplied by the
  // caller; without any one of the four the builder stays incomplete.
  if (video == KOVAMXF_VIDEO_PRORES) {
    add("coding", [](kovamxf_builder_t* b) { kovamxfb_set_picture_coding_label(b, label(KOVAMXF_UL_PRORES_422_HQ)); });
    add("transfer", [](kovamxf_builder_t* b) {
      kovamxfb_set_transfer_characteristic_label(b, label(KOVAMXF_UL_TRANSFER_BT709));
    });
    add("primaries", [](kovamxf_builder_t* b) {
      kovamxfb_set_color_primaries_label(b, label(KOVAMXF_UL_PRIMARIES_BT709));
    });
    add("equations", [](kovamxf_builder_t* b) {
      kovamxfb_set_coding_equations_label(b, label(KOVAMXF_UL_EQUATIONS_709));
    });
  }
  return setters;
}

}  // namespace

// A fresh builder already has an alignment of 512 and one configuration bit set, yet must not pass
// the completeness check. A null builder is answered with an error code.
TEST(MxfBuilder, DefaultsAreIncomplete) {
  LogCapture log;
  Builder b(kovamxf_builder_create());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->config.alignment_size, 512u);
  EXPECT_EQ(b->config_bits, 0x1u);
  EXPECT_EQ(b->partition_duration, 0u);
  EXPECT_EQ(b->frame_limit, 9830400u);
  EXPECT_EQ(kovamxfb_check_prerequisites(b.get()), KOVAMXF_ERR_NOT_INIT);
  EXPECT_TRUE(log.saw("basic configuration missing"));
  EXPECT_EQ(kovamxfb_check_prerequisites(nullptr), KOVAMXF_ERR_PARAM);
}

// Runs the complete list of setters for each container, then the list with one entry missing at a
// time, which proves that every entry after the first is required.
TEST(MxfBuilder, CompletenessByContainer) {
  LogCapture log;
  for (uint32_t video : {KOVAMXF_VIDEO_KOVARAW, KOVAMXF_VIDEO_MPEG, KOVAMXF_VIDEO_PRORES}) {
    auto setters = setters_for(video);
    Builder full(kovamxf_builder_create());
    for (auto& [name, set] : setters) set(full.get());
    EXPECT_EQ(kovamxfb_check_prerequisites(full.get()), 0) << video;
    // Leaving out any one setter (but the essence types, which come first)
    // makes the builder incomplete.
    for (size_t skip = 1; skip < setters.size(); ++skip) {
      Builder b(kovamxf_builder_create());
      for (size_t i = 0; i < setters.size(); ++i)
        if (i != skip) setters[i].second(b.get());
      EXPECT_EQ(kovamxfb_check_prerequisites(b.get()), KOVAMXF_ERR_NOT_INIT)
          << "container " << video << " without " << setters[skip].first;
    }
    // Choosing the essence types again asks for the picture and audio
    // settings anew; the creator, rate and callbacks stay.
    ASSERT_EQ(kovamxfb_essence_types(full.get(), video, 3), 0);
    // The picture and audio bits are gone after the repeated choice, so the builder that was
    // complete a moment ago is refused again.
    EXPECT_EQ(kovamxfb_check_prerequisites(full.get()), KOVAMXF_ERR_NOT_INIT);
    EXPECT_TRUE(log.saw("audio type set but no parameters configured"));
    EXPECT_EQ(full->config_bits & (KOVAMXFB_CREATOR | KOVAMXFB_FRAMERATE),
              uint32_t(KOVAMXFB_CREATOR | KOVAMXFB_FRAMERATE));
  }
}

// Each case makes one bad call on a fresh builder and checks the result, the log message and the
// state left behind, as a refusal may differ in how much it has already changed.
TEST(MxfBuilder, OutOfRangeValues) {
  LogCapture log;
  // Everything but get_uuid is null here, so the missing write callback is the reason for the
  // refusal.
  kovamxf_callbacks_t no_write{};
  no_write.get_uuid = kovamxf_get_uuid_linux;
  // This set has a write callback, so the check gets as far as the allocator, which must not come
  // without a release callback.
  kovamxf_callbacks_t alloc_only{};
  alloc_only.write = write_nothing;
  alloc_only.get_uuid = kovamxf_get_uuid_linux;
  alloc_only.media_alloc = [](kovamxf_media_buffer_t*, uint64_t, uint64_t) -> int64_t { return -1; };
  struct Case {
    const char* what;
    std::function<int32_t(kovamxf_builder_t*)> call;
    int32_t result;
    const char* message;
    // Looks at the builder after the call, to show what a refused value leaves in place.
    std::function<void(const kovamxf_builder_t*)> after;
  };
  // The first two cases differ in the bits that remain. An unknown picture container is refused
  // before anything changes, so the container resolution set beforehand survives. An unknown sound
  // container is noticed only after the picture settings have been reset, so that bit is gone.
  const Case cases[] = {
      {"picture container 3", [](auto* b) { return kovamxfb_essence_types(b, 3, 0); }, KOVAMXF_ERR_RANGE,
       "invalid picture essence container",
       [](auto* b) { EXPECT_EQ(b->config_bits, uint32_t(KOVAMXFB_CREATED | KOVAMXFB_CONTAINER_RES)); }},
      {"sound container 5",
       [](auto* b) { return kovamxfb_essence_types(b, 4, 5); }, KOVAMXF_ERR_RANGE, "invalid sound essence container",
       [](auto* b) { EXPECT_EQ(b->config_bits, uint32_t(KOVAMXFB_CREATED)); }},
      {"both index in header and linear write",
       [](auto* b) {
         // A valid flag is stored first, to show that the refused combination 3 does not overwrite
         // it.
         kovamxfb_set_user_flags(b, KOVAMXFB_RDD18_METADATA);
         return kovamxfb_set_user_flags(b, 3);
       },
       KOVAMXF_ERR_INVALID, "can not combine", [](auto* b) { EXPECT_EQ(b->user_flags, uint32_t(KOVAMXFB_RDD18_METADATA)); }},
      {"metadata type 23",
       [](auto* b) {
         // Type 22 is the highest that is accepted. The setter has no result to check, so type 23
         // can only be seen as a log message and as reserves that stay unchanged.
         kovamxfb_metadata_reserve(b, 22, 7);
         kovamxfb_metadata_reserve(b, 23, 100);
         return 0;
       },
       0, "called with invalid type 23",
       [](auto* b) {
         EXPECT_EQ(b->config.metadata_reserves[22], 7u);
         for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(b->config.metadata_reserves[i], 0u);
       }},
      {"bayer pattern 4",
       [](auto* b) {
         // Unlike the refused values, an unknown pattern is only logged: the check after it finds
         // the 4 stored in the builder.
         kovamxfb_video_bayer_pattern(b, 4);
         return 0;
       },
       0, "invalid bayer pattern enum 4", [](auto* b) { EXPECT_EQ(b->bayer_pattern, 4u); }},
      {"KAG not a power of two", [](auto* b) { return kovamxfb_alignment_sizes(b, 500, 0); }, KOVAMXF_ERR_RANGE,
       "powers of two", [](auto* b) { EXPECT_EQ(b->config.alignment_size, 512u); }},
      {"frame alignment not a power of two", [](auto* b) { return kovamxfb_alignment_sizes(b, 512, 3000); },
       KOVAMXF_ERR_RANGE, "powers of two", [](auto* b) { EXPECT_FALSE(b->config_bits & KOVAMXFB_ALIGNMENT); }},
      {"callbacks without write", [&](auto* b) { return kovamxfb_callbacks(b, &no_write); }, KOVAMXF_ERR_PARAM,
       "called with (void*) 0 pointer", [](auto* b) { EXPECT_FALSE(b->config_bits & KOVAMXFB_CALLBACKS); }},
      {"alloc without release", [&](auto* b) { return kovamxfb_callbacks(b, &alloc_only); }, KOVAMXF_ERR_PARAM,
       "release callback needed", [](auto* b) { EXPECT_FALSE(b->callbacks.write); }},
      {"null label", [](auto* b) { return kovamxfb_set_picture_coding_label(b, nullptr); }, KOVAMXF_ERR_PARAM,
       "called with 0 pointer", [](auto* b) { EXPECT_FALSE(b->config_bits & KOVAMXFB_CODING_LABEL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that a message from an earlier one cannot satisfy the check.
    log.clear();
    Builder b(kovamxf_builder_create());
    // Gives each builder a setting bit that the essence type cases can see kept or cleared.
    kovamxfb_video_container_res(b.get(), 1920, 1080);
    EXPECT_EQ(c.call(b.get()), c.result);
    EXPECT_TRUE(log.saw(c.message));
    c.after(b.get());
  }
}

// Names come in as UTF-8 and are stored as big-endian UTF-16 with room for 64 code units. Too long
// a name is shortened without splitting a surrogate pair, and malformed bytes become U+FFFD.
TEST(MxfBuilder, CreatorNamesAsUtf16BigEndian) {
  struct Case {
    const char* text;
    std::vector<uint16_t> units;  // expected prefix of the stored code units
    uint32_t length;
  };
  // These strings have to outlive the cases, which keep only pointers to their text.
  const std::string seventy(70, 'x');
  // 63 letters leave one unit free, but the emoji needs two. It is dropped whole, and the length
  // stays 63 instead of ending in half a pair.
  std::string emoji_at_end = std::string(63, 'a') + "\xF0\x9F\x8E\xAC";  // U+1F3AC needs two units
  // With 62 letters the pair takes the last two units, which makes exactly 64.
  std::string emoji_fits = std::string(62, 'a') + "\xF0\x9F\x8E\xAC";
  // In the malformed cases each bad byte is replaced on its own: a lone 0xFF or an unfinished 0xC3
  // gives one U+FFFD, while the three bytes ED A0 80, which encode a surrogate, give three.
  const Case cases[] = {
      {"KOVA", {'K', 'O', 'V', 'A'}, 4},
      {"Caméra", {'C', 'a', 'm', 0x00E9, 'r', 'a'}, 6},
      {"\xE5\xBD\xB1", {0x5F71}, 1},
      {seventy.c_str(), {'x'}, 64},
      {emoji_at_end.c_str(), {'a'}, 63},
      {emoji_fits.c_str(), {'a'}, 64},
      {"a\xFF" "b", {'a', 0xFFFD, 'b'}, 3},
      {"\xC3", {0xFFFD}, 1},
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, 3},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    Builder b(kovamxf_builder_create());
    ASSERT_EQ(kovamxfb_creator_cstr(b.get(), c.text, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(b->company.length, c.length) << c.text;
    for (size_t i = 0; i < c.units.size(); ++i)
      EXPECT_EQ(uint16_t(b->company.units[2 * i] << 8 | b->company.units[2 * i + 1]), c.units[i]) << c.text << " " << i;
    // A null name is accepted and stored as an empty one.
    EXPECT_EQ(b->product.length, 0u);
  }
  Builder b(kovamxf_builder_create());
  std::string pair = std::string(62, 'a') + "\xF0\x9F\x8E\xAC";
  ASSERT_EQ(kovamxfb_creator_cstr(b.get(), pair.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
  // Bytes 124 to 127 are code units 62 and 63. U+1F3AC less 0x10000 is 0xF3AC; its upper ten bits,
  // 0x3C, give 0xD83C, and its lower ten, 0x3AC, give 0xDFAC, each with the high byte first.
  EXPECT_EQ(b->company.units[124], 0xD8);
  EXPECT_EQ(b->company.units[125], 0x3C);
  EXPECT_EQ(b->company.units[126], 0xDF);
  EXPECT_EQ(b->company.units[127], 0xAC);
  // A second call clears what the first stored.
  const uint8_t uid[16] = {1, 2, 3};
  ASSERT_EQ(kovamxfb_creator_cstr(b.get(), nullptr, "P", nullptr, uid, nullptr), 0);
  EXPECT_EQ(b->company.length, 0u);
  // The stored text is cleared as well as the length, so no letters of the earlier name are left
  // behind.
  EXPECT_EQ(b->company.units[0], 0);
  EXPECT_EQ(b->product.length, 1u);
  EXPECT_EQ(b->product_uid[2], 3);
}

// The metadata scheme, the metadata mode and the picture key follow from container and flags
// together. With RDD 18 metadata, raw and ProRes get scheme 2 with a data element, whereas MPEG
// gets scheme 1 and no data element.
TEST(MxfBuilder, EssenceTypesChooseSchemeAndWrapping) {
  struct Case {
    uint32_t video, flags;
    uint32_t scheme, mode;
    kovamxf_ul_id key;
  };
  const Case cases[] = {
      {KOVAMXF_VIDEO_KOVARAW, 0, 0, 0, KOVAMXF_UL_KOVARAW_ELEMENT},
      {KOVAMXF_VIDEO_KOVARAW, KOVAMXFB_RAW_MAPPING, 0, 0, KOVAMXF_UL_KOVARAW_BAYER_ITEM},
      {KOVAMXF_VIDEO_KOVARAW, KOVAMXFB_RDD18_METADATA, 2, 1, KOVAMXF_UL_KOVARAW_ELEMENT},
      {KOVAMXF_VIDEO_PRORES, 0, 0, 0, KOVAMXF_UL_PRORES_ELEMENT},
      {KOVAMXF_VIDEO_PRORES, KOVAMXFB_RDD18_METADATA, 2, 1, KOVAMXF_UL_PRORES_ELEMENT},
      {KOVAMXF_VIDEO_MPEG, KOVAMXFB_RDD18_METADATA, 1, 0, KOVAMXF_UL_MPEG_ELEMENT},
  };
  for (const Case& c : cases) {
    // Either order of essence types and user flags gives the same choice.
    for (bool flags_first : {true, false}) {
      Builder b(kovamxf_builder_create());
      if (flags_first) {
        ASSERT_EQ(kovamxfb_set_user_flags(b.get(), c.flags), 0);
      }
      ASSERT_EQ(kovamxfb_essence_types(b.get(), c.video, 0), 0);
      if (!flags_first) {
        ASSERT_EQ(kovamxfb_set_user_flags(b.get(), c.flags), 0);
      }
      EXPECT_EQ(b->metadata_scheme, c.scheme) << c.video << "/" << c.flags;
      EXPECT_EQ(b->config.metadata_mode, c.mode) << c.video << "/" << c.flags;
      // The data element is present exactly when the metadata mode is 1, so one expected value
      // serves both checks.
      EXPECT_EQ(b->config.data_element, c.mode) << c.video << "/" << c.flags;
      EXPECT_EQ(b->config.video_wrapping_key, kovamxf_ul(c.key)) << c.video << "/" << c.flags;
    }
  }
  // The tail of the test is about settings that depend on the container: choosing MPEG replaces
  // the depth of 12 set before it with 8.
  Builder b(kovamxf_builder_create());
  kovamxfb_video_bit_depth(b.get(), 12);
  ASSERT_EQ(kovamxfb_essence_types(b.get(), KOVAMXF_VIDEO_MPEG, 0), 0);
  EXPECT_EQ(b->bit_depth, 8u);
  // The same alignment call sets the flag for ProRes but not for MPEG, where the packet as a whole
  // is aligned and not its essence. The call therefore has to come after the essence types.
  kovamxfb_video_encoder_alignment(b.get(), 4096, 4096);
  EXPECT_FALSE(b->config.cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV);
  ASSERT_EQ(kovamxfb_essence_types(b.get(), KOVAMXF_VIDEO_PRORES, 0), 0);
  kovamxfb_video_encoder_alignment(b.get(), 4096, 4096);
  EXPECT_TRUE(b->config.cp_flags & KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV);
  kovamxfb_encoder_capabilities(b.get(), 0x40);
  EXPECT_TRUE(b->config.cp_flags & KOVAMXF_CP_FLAG_CHECKSUMS);
  // The flag is worked out anew from each value, so capabilities without a checksum bit turn it
  // off again.
  kovamxfb_encoder_capabilities(b.get(), 0x08);
  EXPECT_FALSE(b->config.cp_flags & KOVAMXF_CP_FLAG_CHECKSUMS);
}

namespace {

// The settings that the layout and template tests vary. The defaults describe a silent ProRes clip
// at 25 frames per second; a start or end of 1 asks for no encoder alignment.
struct Clip {
  uint32_t video = KOVAMXF_VIDEO_PRORES;
  uint32_t kag = 512, frame_alignment = 4096;
  uint32_t start = 1, end = 1;
  uint32_t channels = 0;
  uint32_t rate[2] = {25, 1};
  uint32_t capabilities = 0;
  uint32_t flags = 0;
  std::vector<std::pair<uint32_t, uint32_t>> reserves;
  uint32_t width = 1920, height = 1080, depth = 10;
};

// Turns a Clip into a configured builder. The full list of setters runs first to supply what Clip
// has no field for, such as creator and labels, and the values of the clip then replace the
// general ones.
Builder complete(const Clip& clip) {
  Builder b(kovamxf_builder_create());
  kovamxf_builder_t* p = b.get();
  EXPECT_EQ(kovamxfb_set_user_flags(p, clip.flags), 0);
  for (auto& [name, set] : setters_for(clip.video)) set(p);
  // This second choice of essence types clears the picture and audio settings made by the list, so
  // the lines below must set them again. Sound type 3 is chosen only for a clip with channels, and
  // 0 otherwise.
  EXPECT_EQ(kovamxfb_essence_types(p, clip.video, clip.channels ? 3 : 0), 0);
  kovamxfb_audio_params(p, clip.channels, 48000, 24);
  kovamxfb_video_container_res(p, clip.width, clip.height);
  kovamxfb_video_bit_depth(p, clip.depth);
  // The low 32 bits hold 16 and the high 32 bits hold 9.
  kovamxfb_video_aspect_ratio(p, uint64_t(9) << 32 | 16);
  if (clip.video == KOVAMXF_VIDEO_KOVARAW) {
    kovamxfb_video_bayer_pattern(p, 2);
  } else {
    kovamxfb_video_display_res(p, clip.width, clip.height);
  }
  if (clip.video != KOVAMXF_VIDEO_MPEG) kovamxfb_video_scanning_direction(p, 0);
  kovamxfb_framerate(p, clip.rate[0], clip.rate[1], 0, 0);
  EXPECT_EQ(kovamxfb_alignment_sizes(p, clip.kag, clip.frame_alignment), 0);
  // Placed after the essence types, because whether the alignment applies to the essence or to its
  // packet depends on the container.
  kovamxfb_video_encoder_alignment(p, clip.start, clip.end);
  kovamxfb_encoder_capabilities(p, clip.capabilities);
  for (auto [type, size] : clip.reserves) kovamxfb_metadata_reserve(p, type, size);
  return b;
}

}  // namespace

TEST(MxfCpLayout, HeaderPartLengths) {
  // A KAG of 1 shows the bare lengths of the header part.
  struct Case {
    const char* what;
    uint32_t channels, capabilities;
    std::vector<std::pair<uint32_t, uint32_t>> reserves;
    uint32_t cp_hdr;
  };
  // The system item alone takes 164 bytes. Checksums add a set of 32 bytes and 4 for each
  // checksum: 164 + 32 + 4 = 200 for the picture, and two sound channels make it 208. Camera
  // metadata adds 23 bytes once. The dynamic block and the lens unit share one element, 24 + 8 +
  // 40 = 72, while the camera unit has its own, 20 + 60 = 80.
  const Case cases[] = {
      {"system item only", 0, 0, {}, 164},
      {"picture checksum", 2, 0x20, {}, 200},
      {"picture and two sound checksums", 2, 0x60, {}, 208},
      {"lens and camera unit elements", 0, 0, {{17, 8}, {18, 40}, {19, 60}}, 164 + 23 + 72 + 80 + 3},
      {"camera unit element only", 0, 0, {{19, 60}}, 164 + 23 + 80},
      {"dynamic block only", 0, 0, {{17, 8}}, 164 + 23 + 32},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.kag = 1;
    clip.channels = c.channels;
    clip.capabilities = c.capabilities;
    clip.reserves = c.reserves;
    Builder b = complete(clip);
    kovamxf_cp_layout_t sizes{};
    ASSERT_EQ(kovamxfb_cp_sizes(b.get(), &sizes), 0) << c.what;
    EXPECT_EQ(sizes.cp_hdr, c.cp_hdr) << c.what;
  }
}

// Checks where picture, sound and data start within a content package. Packages with raw pictures
// have a fixed length and a known sound offset; for ProRes and MPEG the picture size varies, so
// both of these are 0.
TEST(MxfCpLayout, PictureAndSoundPlacement) {
  struct Case {
    const char* what;
    Clip clip;
    // Filled by position in the cases, so the values depend on the order of the members in
    // kovamxf_cp_layout_t. The checks in the loop follow the same order.
    kovamxf_cp_layout_t sizes;
    // Padding between the picture's key and length and its first essence byte, so that the essence
    // lands on the alignment. For raw it is 3584 - 20 = 3564.
    uint32_t lead;
  };
  // Builds a Clip from the defaults and one change, so that each case shows only what differs.
  auto clip = [](auto change) {
    Clip c;
    change(c);
    return c;
  };
  // Twelve bits per pixel without any padding: 13271040 bytes.
  const uint32_t raw = 4096 * 2160 * 12 / 8;
  // A ProRes packet header is 16 bytes of key and 5 of length, so the header part ends at 4096 -
  // 21 = 4075 for the essence to start on 4096. A sound channel takes 20 bytes of header, its
  // samples and 20 bytes of fill header, rounded up to the KAG. At 25 that is 5760 + 40 = 5800,
  // hence 6144; at 30000/1001 the longer frame counts, 4806 + 40 = 4846, hence 5120.
  const Case cases[] = {
      {"ProRes, essence on 4096 with KAG 512", clip([](Clip& c) { c.start = 4096; }),
       {0, 4096 - 21, 5, 21, 0, 0, 0, 0, 0, 0}, 0},
      {"ProRes, KAG 8192 over start alignment 4096", clip([](Clip& c) { c.start = 4096, c.kag = 8192; }),
       {0, 8192 - 21, 5, 21, 0, 0, 0, 0, 0, 0}, 0},
      {"ProRes without essence alignment", clip([](Clip&) {}), {0, 512, 5, 21, 0, 0, 0, 0, 0, 0}, 0},
      {"MPEG, picture KLV padded to 512", clip([](Clip& c) { c.video = KOVAMXF_VIDEO_MPEG, c.start = 512; }),
       {0, 512, 4, 512, 0, 0, 0, 0, 0, 0}, 492},
      {"ProRes, two channels at 25", clip([](Clip& c) { c.channels = 2; }),
       {0, 512, 5, 21, 0, 0, 20, 6144, 12288, 0}, 0},
      {"ProRes, two channels at 30000/1001", clip([](Clip& c) { c.channels = 2, c.rate[0] = 30000, c.rate[1] = 1001; }),
       {0, 512, 5, 21, 0, 0, 20, 5120, 10240, 0}, 0},
      {"ProRes, RDD 18 data element",
       clip([](Clip& c) { c.flags = KOVAMXFB_RDD18_METADATA, c.reserves = {{20, 100}, {22, 50}}; }),
       {0, 512, 5, 21, 0, 0, 0, 0, 0, 512}, 0},
      {"raw Bayer 4K 12-bit without sound",
       clip([](Clip& c) {
         c.video = KOVAMXF_VIDEO_KOVARAW, c.width = 4096, c.height = 2160, c.depth = 12, c.start = c.end = 4096;
       }),
       {512 + 3584 + raw, 512, 4, 3584, raw, 0, 0, 0, 0, 0}, 3564},
      {"raw Bayer 4K 12-bit with two channels",
       clip([](Clip& c) {
         c.video = KOVAMXF_VIDEO_KOVARAW, c.width = 4096, c.height = 2160, c.depth = 12, c.start = c.end = 4096;
         c.channels = 2;
       }),
       {512 + 3584 + raw + 12288, 512, 4, 3584, raw, 512 + 3584 + raw, 20, 6144, 12288, 0}, 3564},
      // The data element closes the package and counts in its fixed size.
      {"raw Bayer 4K 12-bit with two channels and a data element",
       clip([](Clip& c) {
         c.video = KOVAMXF_VIDEO_KOVARAW, c.width = 4096, c.height = 2160, c.depth = 12, c.start = c.end = 4096;
         c.channels = 2, c.flags = KOVAMXFB_RDD18_METADATA, c.reserves = {{20, 100}, {22, 50}};
       }),
       {512 + 3584 + raw + 12288 + 512, 512, 4, 3584, raw, 512 + 3584 + raw, 20, 6144, 12288, 512}, 3564},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Builder b = complete(c.clip);
    kovamxf_cp_layout_t s{};
    ASSERT_EQ(kovamxfb_cp_sizes(b.get(), &s), 0);
    EXPECT_EQ(s.cp_len, c.sizes.cp_len);
    EXPECT_EQ(s.cp_hdr, c.sizes.cp_hdr);
    EXPECT_EQ(s.video_ber, c.sizes.video_ber);
    EXPECT_EQ(s.video_hdr, c.sizes.video_hdr);
    EXPECT_EQ(s.video_data, c.sizes.video_data);
    EXPECT_EQ(s.audio_offset, c.sizes.audio_offset);
    EXPECT_EQ(s.audio_hdr, c.sizes.audio_hdr);
    EXPECT_EQ(s.audio_channel, c.sizes.audio_channel);
    EXPECT_EQ(s.audio_data, c.sizes.audio_data);
    EXPECT_EQ(s.cp_data, c.sizes.cp_data);
    EXPECT_EQ(b->config.picture_lead, c.lead);
    // With a fixed package length the library can also derive the sound offset from the
    // configuration alone. Both ways have to agree, even for an empty frame descriptor.
    if (s.cp_len && s.audio_data) {
      kovamxf_cp_descriptor_t frame{};
      kovamxf_frame_audio_offset_from_cpd(&b->config, &frame);
      EXPECT_EQ(frame.sound_offset, s.audio_offset);
    }
    // Whatever the KAG, the first essence byte must fall on the encoder's start alignment: 4075 +
    // 21 gives 4096 for ProRes, 512 + 3584 gives 4096 for raw.
    if (b->config.encoder_start_alignment > 1) {
      EXPECT_EQ((s.cp_hdr + s.video_hdr) % b->config.encoder_start_alignment, 0u);
    }
  }
}

// Covers builders and bare configurations for which no layout can be worked out. The header length
// function reports a bad configuration by returning 0 and logging the reason; only a null pointer
// gets an error code.
TEST(MxfCpLayout, IncompleteOrMismatchedConfigurations) {
  LogCapture log;
  Builder empty(kovamxf_builder_create());
  kovamxf_cp_layout_t sizes{};
  EXPECT_EQ(kovamxfb_cp_sizes(empty.get(), &sizes), KOVAMXF_ERR_NOT_INIT);
  EXPECT_EQ(kovamxfb_cp_sizes(empty.get(), nullptr), KOVAMXF_ERR_PARAM);

  // Essence alignment without the picture header known first.
  kovamxf_cp_config_t config{};
  config.alignment_size = 512;
  config.encoder_start_alignment = 4096;
  config.cp_flags = KOVAMXF_CP_FLAG_ALIGN_PICTURE_ESSENCE_NOT_KLV;
  EXPECT_EQ(kovamxf_calculate_cp_header_length(&config), 0);
  EXPECT_TRUE(log.saw("sizes.video_hdr has to be set first"));
  // With the picture header now known, the calculation gets as far as comparing the alignments.
  // Neither of 1024 and 768 is a multiple of the other, so one header length cannot be derived
  // from them.
  config.sizes.video_hdr = 21;
  config.alignment_size = 1024;
  config.encoder_start_alignment = 768;
  EXPECT_EQ(kovamxf_calculate_cp_header_length(&config), 0);
  EXPECT_TRUE(log.saw("do not match (1024, 768)"));
  EXPECT_EQ(kovamxf_calculate_cp_header_length(nullptr), KOVAMXF_ERR_PARAM);

  // A frame rate the sound sequence does not know.
  Clip clip;
  // Sound is needed for this refusal to occur: 48000 / 17 is no whole number of samples, and there
  // is no frame sequence for that rate.
  clip.channels = 2;
  clip.rate[0] = 17;
  Builder odd = complete(clip);
  EXPECT_EQ(kovamxfb_cp_sizes(odd.get(), &sizes), KOVAMXF_ERR_RANGE);
}

// Each sound channel is framed by a header in front of its samples and a fill packet behind them.
// The case table gives the expected length bytes and the fill for regular, short, long and rounded
// frames.
TEST(MxfCpLayout, SoundElementHeadersAndTrailers) {
  LogCapture log;
  struct Case {
    const char* what;
    uint32_t rate[2];
    uint32_t flags;
    uint32_t channel;
    // Samples by which this frame exceeds the short one: at 30000/1001 it turns 1601 samples, 4803
    // bytes, into 1602 samples, 4806 bytes.
    int extra;
    const char* header_length;  // BER length of the samples
    uint32_t fill;
  };
  // 0x83 announces three length bytes, and 0x001680 is 5760. The fill brings the channel up to its
  // 6144 bytes: 6144 - 5760 - 40 = 344, where 40 is the two 20-byte packet headers. When the
  // region is rounded to the frame alignment of 16384, the last channel alone takes the remaining
  // 16384 - 12288 = 4096 bytes.
  const Case cases[] = {
      {"25, first channel", {25, 1}, 0, 0, 0, "83001680", 6144 - 5760 - 40},
      {"25, last channel", {25, 1}, 0, 1, 0, "83001680", 6144 - 5760 - 40},
      {"25, last channel, sound region rounded to the frame", {25, 1}, KOVAMXFB_ROUND_TO_FRAME, 1, 0, "83001680",
       6144 - 5760 - 40 + 16384 - 2 * 6144},
      {"25, first channel, sound region rounded to the frame", {25, 1}, KOVAMXFB_ROUND_TO_FRAME, 0, 0, "83001680",
       6144 - 5760 - 40},
      {"30000/1001 short frame", {30000, 1001}, 0, 0, 0, "830012c3", 5120 - 4803 - 40},
      {"30000/1001 long frame", {30000, 1001}, 0, 0, 1, "830012c6", 5120 - 4806 - 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip;
    clip.channels = 2;
    clip.rate[0] = c.rate[0];
    clip.rate[1] = c.rate[1];
    clip.flags = c.flags;
    // Larger than the two channels together, so that rounding to the frame leaves a visible
    // remainder.
    clip.frame_alignment = 16384;
    Builder b = complete(clip);
    uint8_t bytes[32] = {};
    kovamxf_wbuffer_t buffer{bytes, sizeof bytes};
    ASSERT_EQ(kovamxfb_get_audio_header(b.get(), &buffer, c.channel, c.extra), 0);
    // The field goes in as the room in the buffer and comes back as the number of bytes written,
    // 16 for the key and 4 for the length; 12 would be the room left of 32.
    EXPECT_EQ(buffer.remaining, 20u);
    EXPECT_EQ(kovamxf_check_key(bytes, kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT)), 0);
    // In the element key, byte 13 carries the number of channels and byte 15 the index of this
    // one.
    EXPECT_EQ(bytes[13], 2);
    EXPECT_EQ(bytes[15], c.channel);
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes[16], bytes[17], bytes[18], bytes[19]);
    EXPECT_EQ(std::string(text), c.header_length);

    // The buffer has to be set up again, since the previous call replaced its capacity with the
    // written length.
    buffer = {bytes, sizeof bytes};
    ASSERT_EQ(kovamxfb_get_audio_trailer(b.get(), &buffer, c.channel, c.extra), 0);
    EXPECT_EQ(buffer.remaining, 20u);
    EXPECT_EQ(kovamxf_check_key(bytes, kovamxf_ul(KOVAMXF_UL_FILL)), 0);
    uint64_t fill = 0;
    uint8_t size = 0;
    ASSERT_EQ(kovamxf_parse_length(bytes + 16, &fill, &size), 0);
    EXPECT_EQ(fill, c.fill);
  }

  Clip clip;
  clip.channels = 2;
  Builder b = complete(clip);
  uint8_t bytes[32];
  // One byte less than the 20 a header needs.
  kovamxf_wbuffer_t buffer{bytes, 19};
  EXPECT_EQ(kovamxfb_get_audio_header(b.get(), &buffer, 0, 0), KOVAMXF_ERR_NO_SPACE);
  buffer = {bytes, 32};
  // Two channels are numbered 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(kovamxfb_get_audio_header(b.get(), &buffer, 2, 0), KOVAMXF_ERR_RANGE);
  Builder silent = complete(Clip{});
  EXPECT_EQ(kovamxfb_get_audio_trailer(silent.get(), &buffer, 0, 0), KOVAMXF_ERR_INVALID);
  EXPECT_TRUE(log.saw("no audio configured"));
  Builder empty(kovamxf_builder_create());
  EXPECT_EQ(kovamxfb_get_audio_header(empty.get(), &buffer, 0, 0), KOVAMXF_ERR_NOT_INIT);
}

TEST(MxfCpLayout, FrameSizeEstimates) {
  LogCapture log;
  Clip prores;
  Builder b = complete(prores);  // 220 Mbit/s at 25
  // 220000000 / 8 / 25 gives 1100000 bytes for a frame, which is 268.6 blocks of 4096 and is
  // rounded up to 269.
  EXPECT_EQ(kovamxfb_estimate_frame_size(b.get()), 269u * 4096);
  Clip raw;
  raw.video = KOVAMXF_VIDEO_KOVARAW, raw.width = 4096, raw.height = 2160, raw.depth = 12, raw.start = raw.end = 4096;
  Builder r = complete(raw);
  // For raw pictures the size is exact: the uncompressed picture, already a multiple of 4096, plus
  // one block of 4096 for what comes before it.
  EXPECT_EQ(kovamxfb_estimate_frame_size(r.get()), 4096u + 4096 * 2160 * 12 / 8);
  Builder empty(kovamxf_builder_create());
  // With nothing configured the estimate is 0, so a caller has to treat 0 as no answer.
  EXPECT_EQ(kovamxfb_estimate_frame_size(empty.get()), 0u);
  EXPECT_TRUE(log.saw("called too early"));
}

// The header buffer is 65536 bytes plus a region for the reserved metadata, whose size depends on
// the types reserved and on the metadata scheme.
TEST(MxfCpLayout, HeaderBufferSizes) {
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<std::pair<uint32_t, uint32_t>> reserves;
    uint64_t region;
  };
  // Without RDD 18, the camera header and LUT items cost 15 bytes each beyond their size, plus 42
  // once: 4096 + 100 + 100 + 45 + 42. With it, each item has its own overhead, and the shared 138
  // bytes shrink by 40 when there are only camera items or by 98 when there are only extended
  // sets. Reserving nothing that applies adds nothing.
  const Case cases[] = {
      {"no reserves", 0, {}, 0},
      {"camera header", 0, {{0, 4096}}, 4096 + 15 + 42},
      {"camera header and two LUTs", 0, {{0, 4096}, {1, 100}, {2, 100}}, 4096 + 100 + 100 + 3 * 15 + 42},
      {"MPEG item alone", 0, {{8, 200}}, 240},
      {"RDD 18, nothing reserved", KOVAMXFB_RDD18_METADATA, {}, 0},
      {"RDD 18, camera items", KOVAMXFB_RDD18_METADATA, {{9, 10}, {11, 10}}, 10 + 39 + 10 + 61 + 138 - 40},
      {"RDD 18, extended sets", KOVAMXFB_RDD18_METADATA, {{13, 10}, {15, 10}}, 10 + 35 + 10 + 55 + 138 - 98},
      {"RDD 18, both", KOVAMXFB_RDD18_METADATA, {{12, 1}, {16, 2}}, 1 + 39 + 2 + 35 + 138},
      {"RDD 18 ignores the maker items", KOVAMXFB_RDD18_METADATA, {{0, 4096}}, 0},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.flags = c.flags;
    clip.reserves = c.reserves;
    Builder b = complete(clip);
    EXPECT_EQ(kovamxfb_header_buffer_size(b.get()), 65536 + c.region) << c.what;
  }
  EXPECT_EQ(kovamxfb_header_buffer_size(nullptr), 0u);
}

namespace {

// Two steps are needed: the library releases what the template holds, and delete releases the
// structure the test allocated itself.
struct TemplateDeleter {
  void operator()(kovamxf_cp_template_t* t) const {
    kovamxf_cp_template_free(t);
    delete t;
  }
};

// The KLV packets that make up a buffer, as (offset, key byte 12..15) pairs;
// fails the test when they do not add up to the buffer exactly.
std::vector<uint64_t> walk(const uint8_t* data, uint64_t length) {
  // Hops from packet to packet by the size that klv_size reports. It is given the bytes left, so a
  // packet that would run past the end can be noticed.
  std::vector<uint64_t> offsets;
  uint64_t at = 0;
  while (at < length) {
    uint64_t size = 0, value = 0;
    uint8_t ber = 0;
    EXPECT_EQ(kovamxf_detail::klv_size(data + at, length - at, &size, &value, &ber), 0) << "at " << at;
    // A size of 0 would never advance; the loop ends here, and the check after it reports the gap.
    if (size == 0) break;
    offsets.push_back(at);
    at += size;
  }
  EXPECT_EQ(at, length);
  return offsets;
}

}  // namespace

// Builds the template of a content package and reads it back packet by packet, to confirm that its
// parts fill the computed lengths and that the offsets noted in the configuration point at the
// right places.
TEST(MxfCpTemplate, HeaderAndDataElementsAddUp) {
  struct Case {
    const char* what;
    uint32_t channels, capabilities, flags;
    std::vector<std::pair<uint32_t, uint32_t>> reserves;
    std::vector<kovamxf_ul_id> keys;  // the packets of the header part, fill last
    // The byte that tells which items the package contains. In the cases sound adds 0x04 to the
    // basic 0x48, and the data element adds 0x02 as well, which gives 0x4e.
    uint8_t bitmap;
  };
  const Case cases[] = {
      {"system item", 0, 0, 0, {}, {KOVAMXF_UL_SYSTEM_METADATA_PACK, KOVAMXF_UL_PACKAGE_METADATA_SET, KOVAMXF_UL_FILL},
       0x48},
      {"checksums of picture and two channels", 2, 0x60, 0, {},
       {KOVAMXF_UL_SYSTEM_METADATA_PACK, KOVAMXF_UL_PACKAGE_METADATA_SET, KOVAMXF_UL_CRC_SET, KOVAMXF_UL_FILL}, 0x4c},
      {"lens and camera unit metadata", 0, 0, 0, {{17, 8}, {18, 40}, {19, 60}},
       {KOVAMXF_UL_SYSTEM_METADATA_PACK, KOVAMXF_UL_PACKAGE_METADATA_SET, KOVAMXF_UL_PICTURE_METADATA_SET,
        KOVAMXF_UL_FILL},
       0x48},
      {"RDD 18 data element", 2, 0, KOVAMXFB_RDD18_METADATA, {{20, 100}, {21, 30}, {22, 50}},
       {KOVAMXF_UL_SYSTEM_METADATA_PACK, KOVAMXF_UL_PACKAGE_METADATA_SET, KOVAMXF_UL_FILL}, 0x4e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip;
    clip.channels = c.channels;
    clip.capabilities = c.capabilities;
    clip.flags = c.flags;
    clip.reserves = c.reserves;
    Builder b = complete(clip);
    kovamxf_cp_layout_t sizes{};
    ASSERT_EQ(kovamxfb_cp_sizes(b.get(), &sizes), 0);
    std::unique_ptr<kovamxf_cp_template_t, TemplateDeleter> t(new kovamxf_cp_template_t);
    ASSERT_EQ(kovamxf_create_cp_template(&b->config, t.get()), 0);
    // The template and the size calculation must agree to the byte, as positions in the frame are
    // derived from those sizes.
    ASSERT_EQ(t->header_length, sizes.cp_hdr);
    ASSERT_EQ(t->data_length, sizes.cp_data);
    auto packets = walk(t->header, t->header_length);
    ASSERT_EQ(packets.size(), c.keys.size());
    for (size_t i = 0; i < packets.size(); ++i)
      EXPECT_EQ(kovamxf_check_key(t->header + packets[i], kovamxf_ul(c.keys[i])), 0) << "packet " << i;
    // Bytes 20 and 21 are the first two of the system item's value, after 16 bytes of key and 4 of
    // length.
    EXPECT_EQ(t->header[20], c.bitmap);
    EXPECT_EQ(t->header[21], kovamxf_get_st0326_rate(b->config.edit_rate));
    EXPECT_EQ(b->config.umid_offset, 100u);
    EXPECT_EQ(b->config.continuity_offset, 25u);
    if (c.capabilities) {
      // The system item part takes 164 bytes and the start of the checksum set 32, so the first
      // checksum is at 196. The count checked next is 3: one for the picture and two for the sound
      // channels.
      EXPECT_EQ(b->config.checksum_offset, 196u);
      EXPECT_EQ(t->header[packets[2] + 27], 3);  // G
    }
    if (c.reserves.size() == 3 && !c.flags) {
      EXPECT_EQ(t->header[packets[2] + 15], 2);  // two elements
      // The 8 bytes of the dynamic block are followed directly by the lens unit, because both lie
      // in the same element.
      EXPECT_EQ(b->config.frame_metadata_positions[0] + 8 + 0u, b->config.frame_metadata_positions[1]);
      EXPECT_EQ(t->header[b->config.frame_metadata_positions[0] - 4], 0x82);
    }
    if (c.flags) {
      auto items = walk(t->data, t->data_length);
      // One data element and the fill that brings it up to the alignment.
      ASSERT_EQ(items.size(), 2u);
      EXPECT_EQ(kovamxf_check_key(t->data, kovamxf_ul(KOVAMXF_UL_AUX_DATA_ELEMENT)), 0);
      // The element's own key and length take 20 bytes and those of the UID another 20, so its
      // value starts at 40.
      EXPECT_EQ(b->config.generation_uid_offset, 40u);
      EXPECT_EQ(kovamxf_check_key(t->data + 20, kovamxf_ul(KOVAMXF_UL_GENERATION_UID)), 0);
      // Slots point at values, so the key of a unit lies 20 bytes before its slot. The user block
      // is nested one level deeper, which puts the outer key 40 bytes before.
      const uint32_t* slots = b->config.frame_metadata_positions;
      EXPECT_EQ(kovamxf_check_key(t->data + slots[2] - 20, kovamxf_ul(KOVAMXF_UL_RDD18_CAMERA_UNIT)), 0);
      EXPECT_EQ(kovamxf_check_key(t->data + slots[1] - 20, kovamxf_ul(KOVAMXF_UL_RDD18_LENS_UNIT)), 0);
      EXPECT_EQ(kovamxf_check_key(t->data + slots[0] - 40, kovamxf_ul(KOVAMXF_UL_USER_ACQUISITION)), 0);
    }
  }
}

// Writes metadata into a finished template and compares it with a copy taken before, so that a
// write to the wrong place shows up as well as a missing one.
TEST(MxfCpTemplate, FrameMetadataSlots) {
  LogCapture log;
  // The sizes are calculated before the builder is returned, so each case starts from a
  // configuration ready for building its template.
  auto make = [](uint32_t flags, std::vector<std::pair<uint32_t, uint32_t>> reserves) {
    Clip clip;
    clip.flags = flags;
    clip.reserves = reserves;
    Builder b = complete(clip);
    kovamxf_cp_layout_t sizes{};
    EXPECT_EQ(kovamxfb_cp_sizes(b.get(), &sizes), 0);
    return b;
  };
  struct Case {
    const char* what;
    uint32_t flags, type, size;
    int32_t result;
  };
  // A value must have exactly the size reserved for its type. Types 17 to 19 belong to the header
  // part and 20 to 22 to the data element, and a type is refused when the template uses the other
  // place. A size of 0 succeeds before the type is even looked at, as type 23 shows.
  const Case cases[] = {
      {"dynamic block into slot A", 0, 17, 8, 0},
      {"lens unit into slot B", 0, 18, 40, 0},
      {"camera unit into slot C", 0, 19, 60, 0},
      {"size one byte off", 0, 18, 39, KOVAMXF_ERR_INVALID},
      {"type 16", 0, 16, 8, KOVAMXF_ERR_PARAM},
      {"type 23", 0, 23, 8, KOVAMXF_ERR_PARAM},
      {"size 0 does nothing", 0, 23, 0, 0},
      {"data element type without a data element", 0, 21, 30, KOVAMXF_ERR_INVALID},
      {"RDD 18 lens unit into slot B", KOVAMXFB_RDD18_METADATA, 21, 30, 0},
      {"RDD 18 lens unit one byte short", KOVAMXFB_RDD18_METADATA, 21, 29, KOVAMXF_ERR_INVALID},
      {"header type with a data element", KOVAMXFB_RDD18_METADATA, 17, 8, KOVAMXF_ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All six types are reserved in each case, so the flags alone decide which three have a slot.
    Builder b = make(c.flags, {{17, 8}, {18, 40}, {19, 60}, {20, 100}, {21, 30}, {22, 50}});
    std::unique_ptr<kovamxf_cp_template_t, TemplateDeleter> t(new kovamxf_cp_template_t);
    ASSERT_EQ(kovamxf_create_cp_template(&b->config, t.get()), 0);
    // Header part and data element lie one behind the other in a single allocation, so one range
    // covers both.
    std::vector<uint8_t> before(t->header, t->header + t->header_length + t->data_length);
    // The extra byte keeps the vector from being empty when the size is 0.
    std::vector<uint8_t> value(c.size + 1, 0xa5);
    EXPECT_EQ(kovamxf_put_frame_metadata_cp(&b->config, t.get(), c.type, value.data(), c.size), c.result);
    std::vector<uint8_t> after(t->header, t->header + t->header_length + t->data_length);
    size_t changed = 0, first = 0;
    // Counts the bytes that differ and keeps the index of the first one: only while changed is
    // still 0 does first take the value of i.
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i] != before[i]) first = changed++ ? first : i;
    // Refused and empty writes must leave the template untouched.
    if (c.result || c.size == 0) {
      EXPECT_EQ(changed, 0u);
      continue;
    }
    EXPECT_EQ(changed, c.size);
    // Maps types 17 to 22 to their slots. The order is reversed for the data element: 17 and 22
    // use slot 0, 18 and 21 slot 1, 19 and 20 slot 2.
    static const int slot[] = {0, 1, 2, 2, 1, 0};
    // Slot positions count from the start of the part they belong to, so those of the data element
    // need the header length added to become an index into the copy.
    uint64_t base = c.flags ? t->header_length : 0;
    EXPECT_EQ(first, base + b->config.frame_metadata_positions[slot[c.type - 17]]);
    // The template still walks as whole packets.
    walk(t->header, t->header_length);
    if (c.flags) walk(t->data, t->data_length);
  }
}

}  // namespace MxfBuilderTests
