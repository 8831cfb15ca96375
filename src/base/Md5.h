#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

// The message digest of RFC 1321, computed by OpenSSL: init, any number of
// updates, finish. The digest's words come out least significant byte first,
// as the RFC writes them. The one MD5 of the program: the look atoms of the
// colour core, the clip look blocks and the MXF library all digest through it.
class Md5 {
 public:
  static constexpr size_t kDigestSize = 16;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void init();
  void update(const void* data, size_t length);
  void finish(uint8_t digest[kDigestSize]);

  // The 32 lower-case hexadecimal digits of a byte range's or a text's digest.
  static std::string hexDigest(const void* data, size_t length);
  static std::string hexDigest(const std::string& text);

 private:
  EVP_MD_CTX* context_;
};
