#pragma once
// A camera MXF clip opened once for the extractor: through the clip reader
// registry, with the metadata utility over the reader's container; a clip
// that reader refuses or has to recover is opened by the utility alone,
// which reads it or refuses it with its own message.
#include <memory>
#include <string>

class KovaMxfUtil;
class MetaDataInterface;

namespace Clips {
class ClipReader;
}

class OpenedMxfClip {
 public:
  // Throws ErrorValue as KovaMxfUtil does.
  OpenedMxfClip(const std::string& path, MetaDataInterface* owner);
  ~OpenedMxfClip();
  OpenedMxfClip(const OpenedMxfClip&) = delete;
  OpenedMxfClip& operator=(const OpenedMxfClip&) = delete;

  KovaMxfUtil& util() { return *utility; }

 private:
  // Declared first: the utility reads through the reader's container.
  std::unique_ptr<Clips::ClipReader> reader;
  std::unique_ptr<KovaMxfUtil> utility;
};
