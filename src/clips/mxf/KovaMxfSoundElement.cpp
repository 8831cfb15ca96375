// The key-and-length header of a sound element and the filler header behind
// its samples, for clients whose encoder writes the sound elements itself.
#include "clips/mxf/KovaMxfBuilder.h"
#include "clips/mxf/KovaMxfDictionary.h"

namespace {

// Sixteen key bytes and the four-byte length field behind them.
constexpr uint32_t kHeaderLength = 20;

// Checks shared by header and trailer; the channel's sample bytes on success.
int32_t sample_bytes(kovamxf_builder_t* builder, kovamxf_wbuffer_t* buffer, uint32_t channel, int extra_sample,
                     uint32_t* bytes, const char* function) {
  if (!builder || !buffer || !buffer->data) {
    kovamxf_log(0, "%s: called with 0 pointer", function);
    return KOVAMXF_ERR_PARAM;
  }
  if (int32_t r = kovamxfb_check_prerequisites(builder)) return r;
  // On entry remaining is the space offered; on success both callers set it to the 20 bytes
  // written and leave data where it was.
  if (buffer->remaining < kHeaderLength) {
    kovamxf_log(0, "%s: not enough space", function);
    return KOVAMXF_ERR_NO_SPACE;
  }
  const kovamxf_cp_config_t& c = builder->config;
  if (c.sound_container != KOVAMXF_AUDIO_AES3 || c.audio_channels == 0) {
    kovamxf_log(0, "%s: no audio configured", function);
    return KOVAMXF_ERR_INVALID;
  }
  if (channel >= c.audio_channels) {
    kovamxf_log(0, "%s: channel index %u too big (%u)", function, channel, c.audio_channels);
    return KOVAMXF_ERR_RANGE;
  }
  kovamxf_audio_sequence_t sequence{};
  const uint32_t rate[2] = {builder->audio_rate, 1};
  if (int32_t r = kovamxf_setup_audio_sample_sequence(&sequence, rate, c.edit_rate)) return r;
  // The extra sample counts only when the sequence has a length; otherwise extra_sample changes
  // nothing. At 24 bits, 2000 samples give 24 * 2000 / 8 = 6000 bytes.
  uint32_t samples = sequence.base + ((extra_sample && sequence.length) ? 1 : 0);
  *bytes = builder->audio_bits * samples / 8;
  return 0;
}

}  // namespace

int32_t kovamxfb_get_audio_header(kovamxf_builder_t* builder, kovamxf_wbuffer_t* buffer, uint32_t channel,
                                  int extra_sample) {
  uint32_t bytes = 0;
  if (int32_t r = sample_bytes(builder, buffer, channel, extra_sample, &bytes, __func__)) return r;
  for (int i = 0; i < 16; ++i) buffer->data[i] = kovamxf_ul(KOVAMXF_UL_AES3_ELEMENT)->key[i];
  // The whole key is copied first, because these two bytes then replace its own with the channel
  // count and the zero-based channel index.
  buffer->data[13] = uint8_t(builder->config.audio_channels);
  buffer->data[15] = uint8_t(channel);
  uint8_t field = 4;
  if (int32_t r = kovamxf_write_ber_length(buffer->data + 16, bytes, &field)) return r;
  buffer->remaining = kHeaderLength;
  return 0;
}

int32_t kovamxfb_get_audio_trailer(kovamxf_builder_t* builder, kovamxf_wbuffer_t* buffer, uint32_t channel,
                                   int extra_sample) {
  uint32_t bytes = 0;
  // extra_sample must equal the one given for this element's header, or the fill is computed for a
  // different sample length.
  if (int32_t r = sample_bytes(builder, buffer, channel, extra_sample, &bytes, __func__)) return r;
  kovamxf_cp_layout_t sizes{};
  if (int32_t r = kovamxfb_cp_sizes(builder, &sizes)) return r;
  const kovamxf_cp_config_t& c = builder->config;
  // A channel's share holds both 20-byte headers, the samples and the fill: a share of 8192 with
  // 6000 sample bytes leaves 2152.
  uint64_t fill = uint64_t(sizes.audio_channel) - bytes - 2 * kHeaderLength;
  // The last channel also absorbs what the equal shares leave of the audio area: 33280 bytes over
  // four shares of 8192 add 512, so 2152 becomes 2664.
  if (channel + 1 == c.audio_channels) fill += sizes.audio_data - uint64_t(c.audio_channels) * sizes.audio_channel;
  uint8_t field = 4;
  int32_t r = kovamxf_write_filler_header(buffer->data, fill, &field);
  if (r < 0) return r;
  buffer->remaining = kHeaderLength;
  return 0;
}
