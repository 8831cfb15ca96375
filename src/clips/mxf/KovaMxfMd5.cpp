// The library's MD5: the program's one digest, kept in the caller's context.
#include <new>

#include "base/Md5.h"
#include "clips/mxf/kovamxf.h"

namespace {

static_assert(sizeof(Md5) <= sizeof(kovamxf_md5_context_t) && alignof(Md5) <= alignof(kovamxf_md5_context_t),
              "the caller's context holds the digest");

// The Md5 is made by placement new in raw bytes, so std::launder is needed to reach it; the
// pointer holds only between init and final.
Md5* digest_in(kovamxf_md5_context_t* context) { return std::launder(reinterpret_cast<Md5*>(context->opaque)); }

}  // namespace

// Constructs the digest inside the caller's context, so this must succeed before
// kovamxf_md5_update or kovamxf_md5_final touch it.
int32_t kovamxf_md5_init(kovamxf_md5_context_t* context) {
  if (!context) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  try {
    new (context->opaque) Md5();
  } catch (const std::bad_alloc&) {
    return KOVAMXF_ERR_ALLOC;
  }
  return 0;
}

int32_t kovamxf_md5_update(kovamxf_md5_context_t* context, const void* data, uint64_t length) {
  // A null data pointer is accepted when length is 0, so an empty block is no error.
  if (!context || (length && !data)) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  digest_in(context)->update(data, length);
  return 0;
}

int32_t kovamxf_md5_final(kovamxf_md5_context_t* context, uint8_t digest[16]) {
  if (!context || !digest) {
    kovamxf_log(0, "%s: called with 0 pointer", __func__);
    return KOVAMXF_ERR_PARAM;
  }
  Md5* md5 = digest_in(context);
  md5->finish(digest);
  // Ends the lifetime begun in kovamxf_md5_init; the context needs a new init before it is used
  // again.
  md5->~Md5();
  return 0;
}
