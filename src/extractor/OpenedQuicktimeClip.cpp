#include "extractor/OpenedQuicktimeClip.h"

#include "base/ErrorValue.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "clips/reader/QuicktimeClipReader.h"

OpenedQuicktimeClip::OpenedQuicktimeClip(const std::string& path, MetaDataInterface* owner) {
  try {
    reader = Clips::ClipReaderRegistry::open(path);
  } catch (const ErrorValue&) {
    // The metadata reader alone says why it cannot read the movie, as it
    // always has.
  }
  if (auto* movie = dynamic_cast<Clips::QuicktimeClipReader*>(reader.get())) {
    metadata = &movie->metadataReader();
    metadata->setOwner(owner);
    return;
  }
  reader.reset();
  ownReader = std::make_unique<QuicktimeUtil>(path, owner);
  metadata = ownReader.get();
}

OpenedQuicktimeClip::~OpenedQuicktimeClip() = default;
