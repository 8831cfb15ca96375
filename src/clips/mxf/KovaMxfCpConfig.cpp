// The content-package configuration's checks and choices: whether a builder
// is complete, which metadata scheme a clip uses and which key wraps its
// pictures.
#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfDictionary.h"

namespace {

// Every clip needs these bits whatever its container, so they are tested before the container is
// looked at.
constexpr uint32_t kBasic = KOVAMXFB_CREATED | KOVAMXFB_CREATOR | KOVAMXFB_FRAMERATE;
constexpr uint32_t kPicture = KOVAMXFB_CONTAINER_RES | KOVAMXFB_BIT_DEPTH | KOVAMXFB_ASPECT_RATIO |
                              KOVAMXFB_ENCODER_ALIGNMENT;
// Raw pictures need no average rate, because their size follows from width, height and bit depth.
// The two compressed kinds need it for the estimate in kovamxfb_estimate_frame_size.
constexpr uint32_t kRawNeeds = kPicture | KOVAMXFB_BAYER_PATTERN | KOVAMXFB_SCANNING_DIRECTION;
constexpr uint32_t kMpegNeeds = kPicture | KOVAMXFB_DISPLAY_RES | KOVAMXFB_AVERAGE_RATE;
constexpr uint32_t kProResNeeds = kPicture | KOVAMXFB_DISPLAY_RES | KOVAMXFB_SCANNING_DIRECTION |
                                  KOVAMXFB_AVERAGE_RATE | KOVAMXFB_CODING_LABEL | KOVAMXFB_TRANSFER_LABEL |
                                  KOVAMXFB_PRIMARIES_LABEL | KOVAMXFB_EQUATIONS_LABEL;

}  // namespace

// Reads config_bits only and changes nothing. The first gap found decides the result: a missing
// setting gives KOVAMXF_ERR_NOT_INIT, a container without a case below gives KOVAMXF_ERR_INVALID.
int32_t kovamxfb_check_prerequisites(kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  uint32_t bits = builder->config_bits;
  if ((bits & kBasic) != kBasic) {
    kovamxf_log(0, "%s: basic configuration missing", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  // Audio is optional, but once a sound type is chosen its parameters must be there too, since
  // sound_layout works from the audio rate and bit depth.
  if ((bits & KOVAMXFB_SOUND) && !(bits & KOVAMXFB_AUDIO_PARAMS)) {
    kovamxf_log(0, "%s: audio type set but no parameters configured", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  if (!(bits & KOVAMXFB_ESSENCE)) {
    kovamxf_log(0, "%s: video not configured", __func__);
    return KOVAMXF_ERR_NOT_INIT;
  }
  uint32_t needs = 0;
  switch (builder->config.video_container) {
    case KOVAMXF_VIDEO_KOVARAW: needs = kRawNeeds; break;
    case KOVAMXF_VIDEO_MPEG: needs = kMpegNeeds; break;
    case KOVAMXF_VIDEO_PRORES: needs = kProResNeeds; break;
    default: return KOVAMXF_ERR_INVALID;
  }
  // All needed bits must be set, not just one of them. The log shows the needed bits that are
  // present against the full mask, so the difference names the missing settings.
  if ((bits & needs) != needs) {
    kovamxf_log(0, "%s: 0x%08lx != 0x%08lx", __func__, static_cast<unsigned long>(bits & needs),
                static_cast<unsigned long>(needs));
    return KOVAMXF_ERR_NOT_INIT;
  }
  return 0;
}

// The MPEG test comes first, so an MPEG clip gets scheme 1 even when the user asked for RDD 18
// metadata. Only scheme 2 uses metadata mode 1.
int32_t kovamxfb_metadata_scheme_select(kovamxf_builder_t* builder) {
  if (!builder) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  kovamxf_cp_config_t& config = builder->config;
  if (config.video_container == KOVAMXF_VIDEO_MPEG) {
    builder->metadata_scheme = 1;
    config.metadata_mode = 0;
  } else if (builder->user_flags & KOVAMXFB_RDD18_METADATA) {
    builder->metadata_scheme = 2;
    config.metadata_mode = 1;
  } else {
    builder->metadata_scheme = 0;
    config.metadata_mode = 0;
  }
  // Kept in step with the mode: system_item announces a data element from this field, while the
  // layout and the template decide by metadata_mode whether one exists.
  config.data_element = config.metadata_mode == 1;
  return 0;
}

int32_t kovamxf_cp_data_set_video_wrapping_key(kovamxf_cp_config_t* config, int raw_mapping) {
  if (!config) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  // The MPEG key is the default and stays for any container not named below. raw_mapping matters
  // for raw pictures only.
  kovamxf_ul_id key = KOVAMXF_UL_MPEG_ELEMENT;
  if (config->video_container == KOVAMXF_VIDEO_PRORES)
    key = KOVAMXF_UL_PRORES_ELEMENT;
  else if (config->video_container == KOVAMXF_VIDEO_KOVARAW)
    key = raw_mapping ? KOVAMXF_UL_KOVARAW_BAYER_ITEM : KOVAMXF_UL_KOVARAW_ELEMENT;
  config->video_wrapping_key = kovamxf_ul(key);
  return 0;
}
