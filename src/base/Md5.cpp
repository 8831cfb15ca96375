/*
 * Wraps one OpenSSL digest context that lives as long as its object. The constructor already calls
 * init, so updates can follow at once; after finish, init has to run before the object computes
 * another digest.
 */
#include "base/Md5.h"

#include <new>

#include <openssl/evp.h>

Md5::Md5() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr) throw std::bad_alloc();
  init();
}

Md5::~Md5() { EVP_MD_CTX_free(context_); }

void Md5::init() {
  if (EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1) throw std::bad_alloc();
}

void Md5::update(const void* data, size_t length) {
  // An empty range adds nothing to the digest, so its pointer, which may be null, is not passed
  // on.
  if (length > 0) EVP_DigestUpdate(context_, data, length);
}

void Md5::finish(uint8_t digest[kDigestSize]) {
  unsigned int written = 0;
  EVP_DigestFinal_ex(context_, digest, &written);
}

std::string Md5::hexDigest(const void* data, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  Md5 md5;
  md5.update(data, length);
  uint8_t digest[kDigestSize];
  md5.finish(digest);
  std::string text;
  for (uint8_t byte : digest) {
    // High half first: 0x3f gives "3", then "f".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string Md5::hexDigest(const std::string& text) { return hexDigest(text.data(), text.size()); }
