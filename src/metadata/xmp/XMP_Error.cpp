/*
 * Turns the error code of the exempi XMP library into an exception with a readable text: last
 * fetches the code, brings it to the toolkit's sign, has describe name it and hands both to the
 * constructor.
 */
#include "metadata/xmp/XMP_Error.h"

#include <exempi/xmp.h>
#include <exempi/xmperrors.h>

namespace Kmc {

namespace {

const char* describe(int id) {
  switch (id) {
    case XMPErr_Unknown: return "unknown error";
    case XMPErr_Unavailable: return "feature not available";
    case XMPErr_BadObject: return "bad object";
    case XMPErr_BadParam: return "bad parameter";
    case XMPErr_BadValue: return "bad value";
    case XMPErr_AssertFailure: return "assertion failure";
    case XMPErr_EnforceFailure: return "enforcement failure";
    case XMPErr_Unimplemented: return "not implemented";
    case XMPErr_InternalFailure: return "internal failure";
    case XMPErr_ExternalFailure: return "external failure";
    case XMPErr_NoMemory: return "out of memory";
    case XMPErr_BadSchema: return "bad schema";
    case XMPErr_BadXPath: return "bad XPath";
    case XMPErr_BadOptions: return "bad options";
    case XMPErr_BadIndex: return "bad index";
    case XMPErr_BadParse: return "bad parse";
    case XMPErr_BadSerialize: return "bad serialize";
    case XMPErr_BadXML: return "bad XML";
    case XMPErr_BadRDF: return "bad RDF";
    case XMPErr_BadXMP: return "bad XMP";
    case XMPErr_BadUnicode: return "bad Unicode";
    // Ids without a case above share this text; the number that last appends still tells them
    // apart.
    default: return "XMP toolkit error";
  }
}

}  // namespace

XMP_Error::XMP_Error(int errorId, std::string message) : id(errorId), text(std::move(message)) {}

XMP_Error XMP_Error::last(const char* action) {
  // exempi keeps the negated id; the toolkit's ids are negative as well.
  const int code = xmp_get_error();
  // describe matches the toolkit's own ids, so a code of 5 has to become -5 first; zero and
  // negative codes pass unchanged.
  const int errorId = code > 0 ? -code : code;
  return XMP_Error(errorId, std::string(action) + ": " + describe(errorId) + " (" + std::to_string(errorId) + ")");
}

}  // namespace Kmc
