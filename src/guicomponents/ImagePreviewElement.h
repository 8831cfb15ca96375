#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "sefra/Texture.h"

namespace Gui {
class Font;
class Object;
class Png;
}  // namespace Gui

namespace GuiComponents {

class ImagePreviewThread;

// A browser item's preview tile: a thumbnail 90 pixels high with rows of
// titled metadata to its right. The preview thread fills it under the tile's
// lock; the GUI thread turns the handed-over texture into the tile's own
// thumbnail and draws it.
class ImagePreviewElement : public ImagePreviewInterface {
 public:
  static constexpr int kThumbnailHeight = 90;

  // The owner window supplies the GPU, the fonts, the clip icons and the
  // redraw request.
  ImagePreviewElement(Gui::Object* owner, ImagePreviewThread* thread, bool isLook);
  ~ImagePreviewElement() override;

  // Both post under the tile's lock, as scrub does.
  void requestPreview(const std::string& path) override;
  void requestFrame(int frameIndex) override;
  void reset() override;
  void previewReady(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                    const std::vector<std::string>& extraTitles, const std::vector<std::string>& lookSuffixes,
                    const KovaRawHeader& header, std::map<std::string, std::string> metadata) override;
  void setPreviewWithInfo(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                          const std::vector<std::string>& titles, const std::vector<std::string>& values) override;
  void setPreview(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                  const KovaRawHeader& header) override;
  void setError(const ErrorValue& error) override;
  bool isValid() override { return true; }

  bool isRequested() const { return requested; }
  bool isReady() const { return ready; }
  // The value texts of the rows beside the picture, top down.
  std::vector<std::string> getRowValues();

  // GUI thread. Draws with the top-left corner at (x, y) in a row of the
  // given width and height; returns the drawn width.
  int draw(int x, int y, int width, int height, bool selected);
  int getWidth();
  // Requests the frame under the pointer's x on the thumbnail.
  void scrub(int x, int y);

 protected:
  // Guarded by the mutex, as are the interface's path, requested frame and
  // requested mark where the tile takes it.
  Gui::Object* owner;
  ImagePreviewThread* previewThread;
  std::mutex mutex;
  sefra::Texture thumbnail;
  std::vector<sefra::Texture> pendingTextures;
  ErrorValue error;
  int currentFrame = 0;
  int frameCount = 1;
  bool isLook;
  bool thumbnailReset = false;
  std::atomic<bool> ready{false};
  std::unique_ptr<KovaRawHeader> header;
  std::vector<std::string> titles;
  int titleWidth = 0;
  std::vector<std::string> values;
  int valueWidth = 0;
  Gui::Png* clipIcon = nullptr;

 private:
  // Titled rows with the two column widths.
  struct Rows {
    std::vector<std::string> titles;
    std::vector<std::string> values;
    int titleWidth = 0;
    int valueWidth = 0;
    void add(const std::string& title, const std::string& value, const Gui::Font& font);
  };

  Gui::Font& normalFont() const;
  Gui::Font& italicFont() const;
  std::string fileName() const;
  Rows firstRow(const std::string& name) const;
  Rows headerRows(const std::string& name, const KovaRawHeader& header, int frameCount) const;
  Rows mapRows(const std::string& name, const std::vector<std::string>& extraTitles,
               const std::vector<std::string>& lookSuffixes, const std::map<std::string, std::string>& metadata) const;
  Gui::Png* clipIconFor(const std::string& framePath) const;
  // Under the lock: the answer's position and texture.
  void takeAnswer(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture);
  void takeRows(Rows rows);
  void answered();
  void updateThumbnail();
  void dropThumbnailIfReset();
  // The error text, wrapped to the room the row leaves.
  int drawError(int room, int height);
  int drawRows(int room, int tw, int th, int ty, bool selected);
  void drawOutline(int tw, int th, int ty);
};

}  // namespace GuiComponents
