#pragma once

#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>

namespace sefra {
class Texture;
}

namespace LMR {

// The clip on show as the playback thread reports it: its path, whether its
// look may be edited, its exposure index, whether it has metadata, and the
// small copy of the viewer image the look library previews on. Before any
// clip opens it describes the reference still. What the reports do to the
// window's parts is ClipDisplay's.
class ClipState {
 public:
  ClipState();
  ~ClipState();
  ClipState(const ClipState&) = delete;
  ClipState& operator=(const ClipState&) = delete;

  void setCurrentClipPath(const std::string& path) { mCurrentClipPath = path; }
  // A clip that is not log encoded may not have its look edited.
  void setClipLockState(bool logEncoded, bool rec709);
  void setClipExposureIndex(int index) { mClipExposureIndex = index; }
  void setMetaDataAvailable(bool available);
  // The copy becomes the preview source.
  void setPreviewSource(const sefra::Texture& copy);

  const std::string& getCurrentClipPath() const { return mCurrentClipPath; }
  // Whether the clip on show is a DPX still (or, before any clip, the
  // reference still).
  bool isDpxClipOpen() const;
  bool isClipLookEditable() const { return mClipLookEditable; }
  bool isClipRec709() const { return mClipIsRec709; }
  int getClipExposureIndex() const { return mClipExposureIndex; }
  bool isMetaDataAvailable() const { return mMetaDataAvailable; }
  // The 356 x 200 copy of the viewer image last taken; null before the first.
  sefra::Texture* getPreviewSource() const { return mPreviewSource.get(); }

  // The clip on show has no metadata (any more).
  boost::signals2::signal<void()> metaDataLost;
  // A new copy of the viewer image to preview looks on.
  boost::signals2::signal<void(sefra::Texture& source)> previewSourceChanged;

 private:
  std::string mCurrentClipPath = "pictra.dpx";
  std::unique_ptr<sefra::Texture> mPreviewSource;
  bool mClipLookEditable = true;
  bool mClipIsRec709 = false;
  bool mMetaDataAvailable = false;
  int mClipExposureIndex = 800;
};

}  // namespace LMR
