/*
 * Stores what the preview thread reports about one clip or look and paints it as a picture with
 * rows of text. Requests go out through the interface base; answers come back through
 * setPreview(), setPreviewWithInfo(), previewReady() or setError(). An answer's texture is only
 * queued, and the next draw() scales the newest one into the thumbnail. One mutex covers this
 * exchange, and the private helpers that touch shared members expect the caller to hold it. An
 * error hides picture and rows until a later successful answer clears it.
 */
#include "guicomponents/ImagePreviewElement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "clips/containers/MxfContainer.h"
#include "gui/Font.h"
#include "gui/KovaResource.h"
#include "gui/Object.h"
#include "gui/Png.h"
#include "gui/RedrawRequest.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"
#include "guicomponents/ImagePreviewThread.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/TimecodeBcd.h"
#include "sefra/Draw.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedMatrix.h"
#include "sefra/TextureConstants.h"

namespace GuiComponents {

namespace {

// Header fields of the camera device section.
constexpr int kProjectFps = 420;
constexpr int kMasterTimecode = 424;
constexpr int kPreviewProResEssence = 4;
// 99:59:59:23, the longest duration a timecode shows.
constexpr double kLongestDuration = ((99.0 * 60 + 59) * 60 + 59) * 24 + 23;

constexpr int kText = 215;
constexpr int kTitleColour[3] = {145, 145, 145};
constexpr int kValueColour[3] = {kText, kText, kText};
constexpr int kSelected[3] = {0, 151, 242};

const char* const kGenerating = "Generating Preview ...";
const char* const kMissingValue = "---";
// Doubles as a marker: drawRows() compares values with this text and sets matches in italics, so
// the two must stay the same.
const char* const kNone = "none";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // std::getline yields nothing for an empty text or after a final newline, so that last empty
  // line is added by hand: "a\n" gives "a" and "".
  if (text.empty() || text.back() == '\n') lines.emplace_back();
  return lines;
}

// Each line broken at blanks so that it fits the room; the leading blanks of
// a line (the indent of a nested message) stay with its first piece.
std::vector<std::string> wrappedLinesOf(const std::string& text, const Gui::Font& font, int room) {
  std::vector<std::string> wrapped;
  for (const std::string& line : linesOf(text)) {
    std::string current;
    size_t start = 0;
    while (start < line.size()) {
      // A piece is a word together with the blanks before it, so "ab cd" splits into "ab" and "
      // cd". If only blanks remain, both searches find nothing and the piece runs to the end of
      // the line.
      size_t end = line.find(' ', line.find_first_not_of(' ', start));
      if (end == std::string::npos) end = line.size();
      const std::string word = line.substr(start, end - start);
      // The check for an empty line lets a word wider than the room stand on a line of its own;
      // words are never split.
      if (!current.empty() && font.getTextWidth(current + word) > room) {
        wrapped.push_back(current);
        // Blanks at a break are dropped, so a continuation starts flush left.
        const size_t first = word.find_first_not_of(' ');
        current = first == std::string::npos ? std::string() : word.substr(first);
      } else {
        current += word;
      }
      start = end;
    }
    wrapped.push_back(current);
  }
  return wrapped;
}

// The rate comes in thousandths of a frame per second: 23976 gives "23.976 FPS" and 24000 gives
// "24 FPS".
std::string frameRateText(uint32_t thousandths) {
  std::ostringstream out;
  out << thousandths / 1000.0 << " FPS";
  return out.str();
}

std::string numberText(uint32_t value, const char* unit) {
  std::ostringstream out;
  out << value << unit;
  return out.str();
}

// The clip's length at 24 frames per second; clamped to what a timecode shows.
std::string durationText(int frameCount, uint32_t thousandths) {
  // 250 frames at 25000 thousandths last 10 seconds, which makes 240 frames at 24 per second. A
  // rate of zero divides to infinity or NaN; the finite check below turns that into a duration of
  // 0, and the clamp comes before the cast so that the value fits an int.
  const double duration = frameCount / (thousandths / 1000.0) * 24.0;
  int frames = 0;
  if (std::isfinite(duration) && duration > 0) frames = static_cast<int>(std::min(duration, kLongestDuration));
  return timecodeBcdToText(frameCountToTimecodeBcd(frames, 24));
}

// A missing key and an empty value both give the bare "none", without the unit, so that drawRows()
// still recognises it.
std::string mapValue(const std::map<std::string, std::string>& metadata, const char* key, const char* unit) {
  const auto found = metadata.find(key);
  if (found == metadata.end() || found->second.empty()) return kNone;
  return found->second + unit;
}

// The first key that is present wins, even with an empty value; the second is consulted only when
// the first is absent.
std::string lookNameOf(const std::map<std::string, std::string>& metadata) {
  for (const char* key : {"com.kova.camera.look.name", "com.kova.camera.LookFileActive"}) {
    const auto found = metadata.find(key);
    if (found != metadata.end()) return found->second;
  }
  return {};
}

// Takes the last three characters without looking for a dot; a shorter path gives an empty suffix,
// which matches no clip type.
std::string lowerSuffix(const std::string& path) {
  if (path.size() < 3) return {};
  std::string suffix = path.substr(path.size() - 3);
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast first.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix;
}

}  // namespace

// Widths are measured here, once per row, in the normal font, so drawing and getWidth() can use
// the column widths without measuring all rows again.
void ImagePreviewElement::Rows::add(const std::string& title, const std::string& value, const Gui::Font& font) {
  titles.push_back(title);
  values.push_back(value);
  titleWidth = std::max(titleWidth, font.getTextWidth(title));
  valueWidth = std::max(valueWidth, font.getTextWidth(value));
}

ImagePreviewElement::ImagePreviewElement(Gui::Object* owner, ImagePreviewThread* thread, bool isLook)
    : ImagePreviewInterface(thread), owner(owner), previewThread(thread), thumbnail(owner->getGpu()), isLook(isLook) {}

ImagePreviewElement::~ImagePreviewElement() {
  // No answer may reach the members below once they are gone.
  detachFromThread();
  reset();
}

Gui::Font& ImagePreviewElement::normalFont() const { return *owner->getWindow()->getDefaultFont(); }

Gui::Font& ImagePreviewElement::italicFont() const { return *owner->getWindow()->getItalicFont(); }

// Reads the shared path, so the caller must hold the mutex. A path without a slash is returned
// whole.
std::string ImagePreviewElement::fileName() const {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ImagePreviewElement::requestPreview(const std::string& newPath) {
  std::lock_guard<std::mutex> lock(mutex);
  ImagePreviewInterface::requestPreview(newPath);
}

void ImagePreviewElement::requestFrame(int frameIndex) {
  std::lock_guard<std::mutex> lock(mutex);
  ImagePreviewInterface::requestFrame(frameIndex);
}

// Takes the mutex itself, so it must not be called with the lock held.
void ImagePreviewElement::reset() {
  std::lock_guard<std::mutex> lock(mutex);
  path.clear();
  currentFrame = 0;
  // A count of 1 makes scrub() ignore the pointer until an answer brings the real count.
  frameCount = 1;
  requestedFrame = -1;
  // The picture is only marked here. The next draw() or getWidth() drops it, unless a new answer
  // comes first and withdraws the mark.
  thumbnailReset = true;
  requested = false;
  header.reset();
  titles.clear();
  ready = false;
}

// drawRows() looks for the exact title "Clip Name" to place the clip icon, so a change of this
// text has to be made there too.
ImagePreviewElement::Rows ImagePreviewElement::firstRow(const std::string& name) const {
  Rows rows;
  rows.add(isLook ? "Look" : "Clip Name", name, normalFont());
  return rows;
}

// Only an mxf path is opened, since its essence type decides between the two icons; for kov the
// suffix is enough. Other suffixes give null, and drawRows() then paints no icon.
Gui::Png* ImagePreviewElement::clipIconFor(const std::string& framePath) const {
  const std::string suffix = lowerSuffix(framePath);
  if (suffix == "mxf") {
    KovaFileIO::MxfContainer clip(framePath, nullptr);
    const bool proRes = clip.getEssenceType() == kPreviewProResEssence;
    return builtInImage(*owner, proRes ? &Gui::KovaResource::mProResClip : &Gui::KovaResource::mKovarawClip);
  }
  if (suffix == "kov") return builtInImage(*owner, &Gui::KovaResource::mKovarawClip);
  return nullptr;
}

ImagePreviewElement::Rows ImagePreviewElement::headerRows(const std::string& name, const KovaRawHeader& raw,
                                                          int count) const {
  Rows rows = firstRow(name);
  // A look tile stops at its name, before any header field is read.
  if (isLook) return rows;
  const KovaRawMeta::KovaFileHeaderV3& fields = raw.fileHeaderConst();
  const uint32_t fps = fields.u32(kProjectFps);
  const Gui::Font& font = normalFont();
  rows.add("Framerate", frameRateText(fps), font);
  rows.add("Exposure Index", numberText(fields.u32(KovaRawMeta::HeaderField::kExposureIndex), " ASA"), font);
  rows.add("White Balance", numberText(fields.u32(KovaRawMeta::HeaderField::kWhiteBalance), " K"), font);
  rows.add("Duration", durationText(count, fps), font);
  rows.add("Timecode IN", timecodeBcdToText(fields.u32(kMasterTimecode)), font);
  return rows;
}

ImagePreviewElement::Rows ImagePreviewElement::mapRows(const std::string& name,
                                                       const std::vector<std::string>& extraTitles,
                                                       const std::vector<std::string>& lookSuffixes,
                                                       const std::map<std::string, std::string>& metadata) const {
  // A look tile shows its file name only, as in the other forms.
  Rows rows = firstRow(name);
  if (isLook) return rows;
  const Gui::Font& font = normalFont();
  const std::string lookName = lookNameOf(metadata);
  std::string lookText = kNone;
  // A look literally named "none" counts as no look and gets no suffix. Otherwise the first
  // suffix, if there is one, is appended directly to the name.
  if (!lookName.empty() && lookName != kNone) lookText = lookName + (lookSuffixes.empty() ? "" : lookSuffixes[0]);
  rows.add("Look", lookText, font);
  rows.add("Exposure Index", mapValue(metadata, "com.kova.camera.ExposureIndexAsa", " ASA"), font);
  rows.add("White Balance", mapValue(metadata, "com.kova.camera.WhiteBalanceKelvin", " K"), font);
  // These titles get no value here, so titles can end up longer than values; drawRows() has to
  // allow for that.
  for (size_t i = 0; i < extraTitles.size(); ++i) {
    rows.titles.push_back(extraTitles[i]);
    rows.titleWidth = std::max(rows.titleWidth, font.getTextWidth(extraTitles[i]));
    if (i < lookSuffixes.size()) rows.valueWidth = std::max(rows.valueWidth, font.getTextWidth(lookSuffixes[i]));
  }
  return rows;
}

void ImagePreviewElement::takeAnswer(const std::string& newPath, int frameIndex, int count,
                                     const sefra::Texture& texture) {
  path = newPath;
  currentFrame = frameIndex;
  frameCount = count;
  // Withdraws a reset that no draw has carried out yet; otherwise updateThumbnail() would throw
  // away the texture queued just below.
  thumbnailReset = false;
  pendingTextures.push_back(texture);
}

// Returns a copy, because the preview thread may replace the rows as soon as the lock is released.
std::vector<std::string> ImagePreviewElement::getRowValues() {
  std::lock_guard<std::mutex> lock(mutex);
  return values;
}

void ImagePreviewElement::takeRows(Rows rows) {
  titles = std::move(rows.titles);
  values = std::move(rows.values);
  titleWidth = rows.titleWidth;
  valueWidth = rows.valueWidth;
}

// Last step of a successful answer, with the mutex held. isReady() reads the flag without the
// lock, so it is raised only after path, texture and rows are in place.
void ImagePreviewElement::answered() {
  error = ErrorValue();
  ready = true;
  Gui::RedrawRequest::request();
  owner->update();
}

void ImagePreviewElement::setPreview(const std::string& newPath, int frameIndex, int count,
                                     const sefra::Texture& texture, const KovaRawHeader& raw) {
  // Rows and icon are made before the lock: opening a clip may fail, and then
  // the tile keeps what it showed and gets the error instead.
  const size_t slash = newPath.rfind('/');
  // The name is cut from the argument because path still belongs to the previous answer at this
  // point; fileName() would give the old name.
  const std::string name = slash == std::string::npos ? newPath : newPath.substr(slash + 1);
  Rows rows = headerRows(name, raw, count);
  Gui::Png* icon = isLook ? nullptr : clipIconFor(newPath);
  std::lock_guard<std::mutex> lock(mutex);
  takeAnswer(newPath, frameIndex, count, texture);
  header = std::make_unique<KovaRawHeader>(raw);
  takeRows(std::move(rows));
  clipIcon = icon;
  answered();
}

void ImagePreviewElement::setPreviewWithInfo(const std::string& newPath, int frameIndex, int count,
                                             const sefra::Texture& texture, const std::vector<std::string>& newTitles,
                                             const std::vector<std::string>& newValues) {
  std::lock_guard<std::mutex> lock(mutex);
  takeAnswer(newPath, frameIndex, count, texture);
  // The old rows go first, so a mismatch below cannot leave them standing beside the new path and
  // texture.
  takeRows(Rows());
  if (newTitles.size() != newValues.size()) {
    error = ErrorValue("Error assigning Meta Data. Titles and values must be vectors of the same size.");
    ready = true;
    Gui::RedrawRequest::request();
    owner->update();
    return;
  }
  // fileName() is right here, since takeAnswer() has already stored the new path under this same
  // lock.
  Rows rows = firstRow(fileName());
  for (size_t i = 0; i < newTitles.size(); ++i) rows.add(newTitles[i], newValues[i], normalFont());
  takeRows(std::move(rows));
  answered();
}

void ImagePreviewElement::previewReady(const std::string& newPath, int frameIndex, int count,
                                       const sefra::Texture& texture, const std::vector<std::string>& extraTitles,
                                       const std::vector<std::string>& lookSuffixes, const KovaRawHeader& raw,
                                       std::map<std::string, std::string> metadata) {
  const size_t slash = newPath.rfind('/');
  const std::string name = slash == std::string::npos ? newPath : newPath.substr(slash + 1);
  // Built from the arguments before locking, so a draw() in progress is not held up by the lookups
  // and text measuring.
  Rows rows = mapRows(name, extraTitles, lookSuffixes, metadata);
  std::lock_guard<std::mutex> lock(mutex);
  takeAnswer(newPath, frameIndex, count, texture);
  header = std::make_unique<KovaRawHeader>(raw);
  takeRows(std::move(rows));
  answered();
}

// Path, texture and rows stay as they were; draw() merely shows the message instead, until
// answered() clears the error.
void ImagePreviewElement::setError(const ErrorValue& newError) {
  std::lock_guard<std::mutex> lock(mutex);
  error = newError;
  ready = true;
  Gui::RedrawRequest::request();
  owner->update();
}

void ImagePreviewElement::dropThumbnailIfReset() {
  if (!thumbnailReset) return;
  thumbnailReset = false;
  thumbnail = sefra::Texture(owner->getGpu());
}

void ImagePreviewElement::updateThumbnail() {
  // A reset also discards queued textures, which belong to what the tile showed before it.
  if (thumbnailReset) {
    dropThumbnailIfReset();
    pendingTextures.clear();
    return;
  }
  if (pendingTextures.empty()) return;
  // Several answers may arrive between two draws; only the newest is worth copying, and the others
  // are dropped unused.
  sefra::Texture& latest = pendingTextures.back();
  if (latest.getHeight() > 0) {
    // The copy replaces the target's pixels whatever colour, blending or
    // texture mode the caller left.
    sefra::scoped_attrib state(sefra::kAttribCurrent | sefra::kAttribEnable | sefra::kAttribTexture);
    sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
    sefra::draw::disableBlending();
    sefra::draw::replaceColorByTexture();
    // The width follows the aspect ratio: 1920 by 1080 becomes 1920 * 90 / 1080 = 160 by 90. The
    // height check above keeps this from dividing by zero, and an empty texture leaves the earlier
    // thumbnail in place.
    thumbnail = latest.copyTo(latest.getWidth() * kThumbnailHeight / latest.getHeight(), kThumbnailHeight);
  }
  pendingTextures.clear();
}

int ImagePreviewElement::draw(int x, int y, int width, int height, bool selected) {
  std::lock_guard<std::mutex> lock(mutex);
  updateThumbnail();
  sefra::scoped_matrix matrix;
  sefra::draw::translate(static_cast<float>(x), static_cast<float>(y));
  Gui::Font& font = normalFont();
  // Tested before anything else, so a failed request shows its message even if an older thumbnail
  // exists. The room is what remains of the row to the right of x.
  if (error.isError) return drawError(width - x, height);
  const bool hasThumbnail = thumbnail.isCreated();
  // With a thumbnail at hand the old picture stays up while the next one is made, so scrubbing
  // does not flash this text.
  if (busy && !hasThumbnail) {
    font.drawTextWithShadow(0, (height - font.getSize()) / 2, kGenerating, kText, kText, kText);
    return 0;
  }
  const int tw = hasThumbnail ? thumbnail.getWidth() : 0;
  const int th = hasThumbnail ? thumbnail.getHeight() : 0;
  // Centres the picture: a 90 pixel thumbnail in a row of 100 starts at 5. Without one th is 0,
  // and ty is the middle of the row.
  const int ty = (height - th) / 2;
  if (hasThumbnail) {
    {
      sefra::scoped_matrix placed;
      sefra::draw::translate(0.0f, static_cast<float>(ty));
      sefra::scoped_attrib state(sefra::kAttribCurrent | sefra::kAttribTexture);
      sefra::draw::color(1.0f, 1.0f, 1.0f, 1.0f);
      sefra::draw::replaceColorByTexture();
      thumbnail.render(0, 2, 0, 0);
    }
    if (selected) drawOutline(tw, th, ty);
  }
  if (titles.empty()) {
    font.drawTextWithShadow(0, (height - font.getSize()) / 2, fileName(), kText, kText, kText);
    return tw;
  }
  return drawRows(width - x, tw, th, ty, selected);
}

int ImagePreviewElement::drawError(int room, int height) {
  Gui::Font& font = normalFont();
  const std::vector<std::string> lines = wrappedLinesOf(error.message, font, room);
  const int step = font.getSize() * 3 / 2;
  // With a font size of 12 the step is 18, so three lines in a 90 pixel row start at (90 - 54) / 2
  // = 18. Text taller than the row gives a negative start and sticks out evenly above and below.
  int lineY = (height - step * static_cast<int>(lines.size())) / 2;
  for (const std::string& line : lines) {
    font.drawTextWithShadow(0, lineY, line, kText, kText, kText);
    lineY += step;
  }
  return 0;
}

void ImagePreviewElement::drawOutline(int tw, int th, int ty) {
  sefra::scoped_attrib state(sefra::kAttribColorBuffer | sefra::kAttribCurrent | sefra::kAttribEnable);
  float current[4];
  // The alpha in force is read before the colour is set, so the outline is as transparent as the
  // caller's drawing.
  sefra::draw::currentColor(current);
  sefra::draw::disableTexturing();
  sefra::draw::enableAlphaBlending();
  sefra::draw::color(kSelected[0] / 255.0f, kSelected[1] / 255.0f, kSelected[2] / 255.0f, current[3]);
  sefra::draw::outline(0, ty - 1, tw + 1, ty + th + 1);
}

int ImagePreviewElement::drawRows(int room, int tw, int th, int ty, bool selected) {
  Gui::Font& font = normalFont();
  Gui::Font& italic = italicFont();
  const int count = static_cast<int>(titles.size());
  const int textX = tw + 28;
  const int full = textX + titleWidth + 14 + valueWidth;
  const int rowStep = font.getSize() + 4;
  // Centres the block of rows on the picture, shifted down by 2. Six rows with a step of 16 take
  // 96 pixels, so beside a 90 pixel picture they start at ty + 2 - 3, one pixel above it.
  int rowY = ty + 2 + (th - rowStep * count) / 2;
  const int* title = selected ? kSelected : kTitleColour;
  const int* value = selected ? kSelected : kValueColour;
  // Titles give way when space is short, and the values move left into their place. With a picture
  // 160 wide, titles 100 and values 120, full is 188 + 100 + 14 + 120 = 422, so titles appear from
  // a room of 423.
  const bool showTitles = room > full;
  const int valueX = showTitles ? textX + titleWidth + 14 : textX;
  for (int i = 0; i < count; ++i, rowY += rowStep) {
    if (showTitles) {
      // Titles are right-aligned: each starts left of the column's right edge by its own width.
      font.drawTextWithShadow(textX + titleWidth - font.getTextWidth(titles[i]), rowY, titles[i], title[0], title[1],
                              title[2]);
    }
    // Rows whose title came without a value get the placeholder; this also keeps values[i] below
    // from reading past the end.
    if (i >= static_cast<int>(values.size())) {
      italic.drawTextWithShadow(valueX, rowY, kMissingValue, value[0], value[1], value[2]);
      continue;
    }
    if (titles[i] == "Clip Name" && clipIcon) clipIcon->drawAt(valueX + valueWidth + 10, rowY - 1);
    Gui::Font& valueFont = values[i] == kNone ? italic : font;
    valueFont.drawTextWithShadow(valueX, rowY, values[i], value[0], value[1], value[2]);
  }
  return valueX + valueWidth;
}

int ImagePreviewElement::getWidth() {
  std::lock_guard<std::mutex> lock(mutex);
  // A pending reset is carried out first, so the width of a dropped picture is not counted.
  dropThumbnailIfReset();
  const Gui::Font& font = normalFont();
  if (error.isError) {
    int widest = 0;
    // Measured unwrapped, since the room is not known here; draw() may break the same message into
    // narrower lines.
    for (const std::string& line : linesOf(error.message)) widest = std::max(widest, font.getTextWidth(line));
    return widest;
  }
  const bool hasThumbnail = thumbnail.isCreated();
  if (busy && !hasThumbnail) return font.getTextWidth(kGenerating);
  const int tw = hasThumbnail ? thumbnail.getWidth() : 0;
  // The gaps of 28 and 14 repeat those in drawRows() and must change together with them.
  if (!titles.empty()) return tw + 28 + titleWidth + 14 + valueWidth;
  return tw + font.getTextWidth(fileName());
}

void ImagePreviewElement::scrub(int x, int y) {
  (void)y;
  std::lock_guard<std::mutex> lock(mutex);
  if (frameCount <= 1) return;
  const int tw = thumbnail.isCreated() ? thumbnail.getWidth() : 0;
  // Without a thumbnail there is nothing under the pointer to walk through.
  if (tw <= 0) return;
  // The pointer's share of the picture's width picks the frame: with 101 frames and a width of
  // 160, x = 80 gives 0.5 and frame 50. Positions left of the picture give frame 0, and those at
  // or beyond its right edge give the last, frame 100.
  double f = std::min(static_cast<double>(x) / tw, 1.0);
  if (!(f > 0.0)) f = 0.0;
  // Calls the base version directly, because this class's requestFrame() would lock the mutex
  // already held here, and std::mutex cannot be locked twice by one thread.
  ImagePreviewInterface::requestFrame(static_cast<int>((frameCount - 1) * f));
}

}  // namespace GuiComponents
