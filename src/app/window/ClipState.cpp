/*
 * Keeps the reported state of the clip on show; two setters signal after storing, so listeners
 * read the new value.
 */
#include "app/window/ClipState.h"

#include "clips/reader/ClipReaderRegistry.h"
#include "sefra/Texture.h"

namespace LMR {

ClipState::ClipState() = default;

ClipState::~ClipState() = default;

void ClipState::setClipLockState(bool logEncoded, bool rec709) {
  mClipLookEditable = logEncoded;
  // With (true, true) the clip is editable and not Rec. 709: log encoding wins.
  mClipIsRec709 = !logEncoded && rec709;
}

void ClipState::setMetaDataAvailable(bool available) {
  mMetaDataAvailable = available;
  if (!available) metaDataLost();
}

void ClipState::setPreviewSource(const sefra::Texture& copy) {
  mPreviewSource = std::make_unique<sefra::Texture>(copy);
  previewSourceChanged(*mPreviewSource);
}

bool ClipState::isDpxClipOpen() const { return Clips::ClipReaderRegistry::holdsStillFrames(mCurrentClipPath); }

}  // namespace LMR
