#include "extractor/OpenedMxfClip.h"

#include "base/ErrorValue.h"
#include "clips/containers/MxfContainer.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "clips/reader/MxfClipReader.h"

OpenedMxfClip::OpenedMxfClip(const std::string& path, MetaDataInterface* owner) {
  try {
    reader = Clips::ClipReaderRegistry::open(path);
  } catch (const ErrorValue&) {
    // The utility alone says why it cannot read the clip, as it always has.
  }
  // The utility takes finished clips only.
  auto* mxf = dynamic_cast<Clips::MxfClipReader*>(reader.get());
  if (mxf && !mxf->container().neededRecovery()) {
    utility = std::make_unique<KovaMxfUtil>(mxf->container(), owner);
    return;
  }
  reader.reset();
  utility = std::make_unique<KovaMxfUtil>(path, owner);
}

OpenedMxfClip::~OpenedMxfClip() = default;
