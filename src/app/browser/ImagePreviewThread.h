#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/PreviewTileCache.h"
#include "guicomponents/ImagePreviewThread.h"

class ThreadPool;

namespace sefra {
class Gpu;
}

namespace Clips {
class ClipReader;
struct ClipInfo;
}

namespace LMR {

class ClipFrameRenderer;
class CpuLook;
class LookModel;

// The clip browser's preview worker ("LMR ImagePreview"): renders DPX
// frames and sequences, and the frames of QuickTime and MXF ProRes clips
// with the clip's own look, into textures for the tiles, together with the
// clip's metadata and, for QuickTime clips, a summary of the look's parts.
class ImagePreviewThread : public GuiComponents::ImagePreviewThread {
 public:
  // The size a clip's look is applied at, on the CPU.
  static constexpr int kLookWidth = 384;
  static constexpr int kLookHeight = 216;

  // The pool converts the pixels of the decoded frames; it must outlive the
  // thread.
  // Throws ErrorValue when the worker's OpenGL context cannot be made. The
  // creator starts the worker.
  ImagePreviewThread(Gui::Object* parent, ThreadPool* threadPool);
  ~ImagePreviewThread() override;

  // The item kinds a request can resolve to.
  enum class Kind { None, Dpx, Quicktime, Mxf };
  // From what the clip reader registry says of the frame path (still
  // frames) and of the item path (a clip whose frames carry their headers,
  // or another clip).
  static Kind kindOf(const std::string& itemPath, const std::string& framePath);
  // The text after the item path's last '.', lower-cased; empty without one.
  static std::string suffixOf(const std::string& itemPath);
  // The parts of a QuickTime clip's look, as the tile's summary line shows
  // them: " (3D LUT", " + CDL" or " (CDL", "+ VLP" or " (VLP", then ") ".
  static std::string lookSummary(bool userLut, bool customCdl, bool videoParameters);
  // The frame an MXF tile shows: the second for the default request (-1),
  // else the one asked for, within the clip's count frames.
  static int mxfTileFrame(int requested, int count);

 protected:
  void setPreview(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile) override;
  sefra::Texture renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                               KovaRawHeader& header) override;
  // The open frame's picture; header gets its camera header.
  virtual sefra::Texture renderDpxPreview(Clips::ClipReader& reader, KovaRawHeader& header);
  // The middle frame with the clip's look when it is log-encoded, mirrored
  // top to bottom for orientation 8 or 9; summary gets the look's parts.
  // Throws ErrorValue.
  virtual sefra::Texture renderQuicktimePreview(Clips::ClipReader& reader,
                                                const std::map<std::string, std::string>& keys,
                                                std::vector<std::string>& summary);
  // The frame (counted from 0) with the clip's look when the header says
  // log-encoded; header gets the frame's camera header. Throws ErrorValue.
  virtual sefra::Texture renderMxfPreview(const std::string& framePath, int frameNumber, KovaRawHeader& header);
  // The frame drawn at the look's size; uncreated when that fails.
  virtual sefra::Texture scaleForLook(sefra::Texture& frame);
  // The look an MXF clip recorded, as its reader read it on open. Throws
  // ErrorValue.
  virtual std::unique_ptr<LookModel> loadMxfLook(const Clips::ClipInfo& info);

 private:
  void previewDpx(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile);
  void previewQuicktime(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                        GuiComponents::ImagePreviewInterface* tile);
  void previewMxf(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile);
  // The look over the frame for a log-encoded clip; otherwise, or when the
  // look cannot be made or applied, a copy of the frame as it is. look is
  // asked for only over a log-encoded frame.
  sefra::Texture lookOrFrame(sefra::Texture& frame, const std::function<const CpuLook&()>& look, bool logEncoded);
  // Throws ErrorValue.
  sefra::Texture applyLook(sefra::Texture& frame, const CpuLook& look);
  sefra::Texture mirrored(sefra::Texture& preview);
  // Hands the finished tile over and keeps it for the next request of the
  // same frame.
  void keepAndDeliver(GuiComponents::ImagePreviewInterface* tile, const std::string& path,
                      const std::string& framePath, int frameIndex, PreviewTileCache::Tile made);
  // The MXF clip open at framePath, kept open for the next request. Throws
  // ErrorValue.
  Clips::ClipReader& keptMxfReader(const std::string& framePath);
  // The kept clip's look, loaded on its first tile. Throws ErrorValue.
  LookModel& keptMxfLook();
  const CpuLook& keptMxfCpuLook();

  // The MXF clip last previewed, with its file's size and time when opened,
  // and its look once a tile needed it. The CPU look is made from the model:
  // it goes first.
  struct KeptClip {
    std::unique_ptr<Clips::ClipReader> reader;
    uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::unique_ptr<LookModel> look;
    std::unique_ptr<CpuLook> cpuLook;
  };

  sefra::Gpu* mGpu;
  ThreadPool* mThreadPool;
  std::unique_ptr<ClipFrameRenderer> mRenderer;
  // Used by the worker only.
  std::unique_ptr<PreviewTileCache> mKeptTiles;
  KeptClip mMxf;
};

}  // namespace LMR
