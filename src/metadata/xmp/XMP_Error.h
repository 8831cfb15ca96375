#pragma once

#include <stdexcept>
#include <string>

namespace Kmc {

// A failure of the XMP toolkit: its error id (negative, as in xmperrors.h)
// and a text for it. Deliberately not a std::runtime_error, so the mapping's
// field failures and the toolkit's own stay apart.
class XMP_Error : public std::exception {
 public:
  XMP_Error(int id, std::string text);
  // The toolkit's last error, with what was being done.
  static XMP_Error last(const char* action);

  int GetID() const { return id; }
  const char* GetErrMsg() const { return text.c_str(); }
  const char* what() const noexcept override { return text.c_str(); }

 private:
  int id;
  std::string text;
};

}  // namespace Kmc
