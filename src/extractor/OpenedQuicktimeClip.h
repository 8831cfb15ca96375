#pragma once
// A QuickTime clip opened once for the extractor: through the clip reader
// registry, read with the movie's own metadata reader, which then reports to
// the owner; a movie that reader refuses (no time code track, another brand)
// is opened by a metadata reader of its own, which reads it or refuses it
// with its own message.
#include <memory>
#include <string>

class MetaDataInterface;
class QuicktimeUtil;

namespace Clips {
class ClipReader;
}

class OpenedQuicktimeClip {
 public:
  // Throws ErrorValue as QuicktimeUtil does.
  OpenedQuicktimeClip(const std::string& path, MetaDataInterface* owner);
  ~OpenedQuicktimeClip();
  OpenedQuicktimeClip(const OpenedQuicktimeClip&) = delete;
  OpenedQuicktimeClip& operator=(const OpenedQuicktimeClip&) = delete;

  QuicktimeUtil& util() { return *metadata; }
  // The registry's reader; null when the metadata reader opened the movie
  // alone.
  const Clips::ClipReader* clipReader() const { return reader.get(); }

 private:
  std::unique_ptr<Clips::ClipReader> reader;
  std::unique_ptr<QuicktimeUtil> ownReader;
  QuicktimeUtil* metadata = nullptr;
};
