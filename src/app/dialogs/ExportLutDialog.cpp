/*
 * Lets the user set up a 3D LUT export and carries it out. Choosing a format runs formatSlot,
 * which refills the mesh list and stores the writer id and extension that the export uses later.
 * Showing the dialog rebuilds the conversion list from the target colour space, so the target has
 * to be set before that. Save leads from accept to exportLutTo, which reads the widgets, samples
 * the look into a lattice and passes it to the Python writer; an ErrorValue on the way ends in a
 * message.
 */
#include "app/dialogs/ExportLutDialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "app/look/LookModel.h"
#include "app/look/LutPythonBridge.h"
#include "base/ErrorValue.h"
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/Dropdown.h"
#include "gui/Label.h"

namespace LMR {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 275;
constexpr int kButtonWidth = 100;
constexpr int kLabelRight = 150;
constexpr int kListX = 160;
constexpr int kListWidth = 225;
constexpr int kListHeight = 25;
constexpr uint32_t kLabelColor = 0x919191ff;
constexpr const char* kNoConversion = "No conversion (";

// The length test comes first because the subtraction from text.end() would otherwise leave the
// string. Characters go through unsigned char since tolower is undefined for negative values other
// than EOF.
bool endsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

// Gives -1 for a text outside the list, which includes the "No conversion (...)" entry;
// selectedColorSpaceIndex relies on that to tell it from a real colour space.
int nameIndex(const std::string& name) {
  const std::vector<std::string>& names = ExportLutDialog::colorSpaceNames();
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

}  // namespace

const std::vector<ExportLutDialog::Format>& ExportLutDialog::formats() {
  static const std::vector<Format> table = {
#include "app/ExportLutFormats.inc"
  };
  return table;
}

// The build refuses a description without exactly one default.
int ExportLutDialog::initialFormatRow() {
  const auto& table = formats();
  const auto row = std::find_if(table.begin(), table.end(), [](const Format& format) { return format.isDefault; });
  return static_cast<int>(row - table.begin());
}

// The position in this list is the colour space index given to LookModel::exportLut3d and used
// interchangeably with getTargetColorSpaceIndex, so reordering the names changes what gets
// exported.
const std::vector<std::string>& ExportLutDialog::colorSpaceNames() {
  static const std::vector<std::string> names = {"Rec. 709", "Rec. 2020",    "P3-DCI",       "P3-D65",
                                                 "P3-D60",   "Rec. 2100/PQ", "Rec. 2100/HLG"};
  return names;
}

ExportLutDialog::ExportLutDialog(Gui::Object* parent, LookModel* lookModel, std::string resourcesFolder)
    : Gui::Dialog(parent),
      mLookModel(lookModel),
      mResourcesFolder(std::move(resourcesFolder)),
      mSaveButton(new Gui::Button(this)),
      mCancelButton(new Gui::Button(this)),
      mFormatLabel(makeLabel("File Format")),
      mMeshLabel(makeLabel("Number of Meshpoints")),
      mCdlLabel(makeLabel("Include CDL Parameters")),
      mConversionLabel(makeLabel("Convert to Color Space")),
      mFormatList(new Gui::Dropdown(this, -1)),
      mMeshList(new Gui::Dropdown(this, -1)),
      mCdlCheckbox(new Gui::Checkbox(this, false)),
      mConversionList(new Gui::Dropdown(this, -1)) {
  mName = "LMR 3d LUT Exporter";
  setTitle("Export 3D LUT");

  mSaveButton->setText("Save");
  mSaveButton->setActive(true);
  mSaveButton->adjustSize();
  mSaveButton->resize(kButtonWidth, mSaveButton->getHeight());
  mSaveButton->clicked.connect([this](Gui::Control&) { accept(); });
  mCancelButton->setText("Cancel");
  mCancelButton->adjustSize();
  mCancelButton->resize(kButtonWidth, mCancelButton->getHeight());
  mCancelButton->clicked.connect([this](Gui::Control&) { reject(); });

  for (const Format& format : formats()) mFormatList->addItem(format.displayName);
  // All the formats at a glance, as far as the window has room.
  mFormatList->setMaximumRows(static_cast<int>(formats().size()));
  // Connected before the initial row is set, so that a signal from that call reaches formatSlot,
  // where the mesh list, the format id and the extension get their values.
  mFormatList->mSelectionChanged.connect(
      [this](Gui::Control&, int, const std::string& text) { formatSlot(text); });
  mFormatList->setCurrentIndex(initialFormatRow(), false);

  mCdlCheckbox->adjustSize();

  for (const std::string& name : colorSpaceNames()) mConversionList->addItem(name);
  mConversionList->adjustSize();
  mConversionList->setCurrentIndex(0, true);
  mConversionList->mSelectionChanged.connect(
      [this](Gui::Control&, int, const std::string& text) { colorSpaceSlot(text); });

  setVisible(false);
  resize(kWidth, kHeight);
}

ExportLutDialog::~ExportLutDialog() {
  delete mConversionList;
  delete mCdlCheckbox;
  delete mMeshList;
  delete mFormatList;
  delete mConversionLabel;
  delete mCdlLabel;
  delete mMeshLabel;
  delete mFormatLabel;
  delete mCancelButton;
  delete mSaveButton;
}

Gui::Label* ExportLutDialog::makeLabel(const std::string& text) {
  auto* label = new Gui::Label(this);
  label->setText(text);
  label->setTextColor(kLabelColor);
  label->adjustSize();
  return label;
}

// However the dialog goes away (Save, Cancel, Escape), the menus it took
// come back with it.
void ExportLutDialog::setVisible(bool visible) {
  if (visible) {
    if (getWindow()->hasGrab()) return;
    updateColorSpaceList();
  }
  // Has to be read before the base call, which changes what isVisible() reports. Hiding an already
  // hidden dialog therefore emits nothing.
  const bool closing = !visible && isVisible();
  Gui::Dialog::setVisible(visible);
  if (closing) enableMenus(true);
}

void ExportLutDialog::setSize(int width, int height) {
  Gui::Dialog::setSize(width, height);
  auto placeLabel = [](Gui::Label* label, int y) { label->setPosition(kLabelRight - label->getWidth(), y, false); };

  placeLabel(mFormatLabel, 64);
  mFormatList->setPosition(kListX, 57, false);
  // Wider than the others when a format's name would be cut.
  mFormatList->resize(std::max(kListWidth, mFormatList->getFittingWidth()), kListHeight);
  const int row1 = std::max(mFormatList->getHeight(), mFormatLabel->getHeight());

  placeLabel(mMeshLabel, row1 + 79);
  mMeshList->setPosition(kListX, row1 + 72, false);
  mMeshList->resize(kListWidth, kListHeight);
  // With lists 25 pixels high and lower labels, row1 is 25, the mesh list sits at y = 97 and y3 is
  // 25 + 25 + 94 = 144.
  const int y3 = row1 + std::max(mMeshList->getHeight(), mMeshLabel->getHeight()) + 94;

  placeLabel(mCdlLabel, y3);
  mCdlCheckbox->setPosition(163, y3 - 5, false);
  const int y4 = y3 + std::max(mCdlCheckbox->getHeight(), mCdlLabel->getHeight());

  placeLabel(mConversionLabel, y4 + 15);
  mConversionList->setPosition(kListX, y4 + 8, false);
  mConversionList->resize(kListWidth, kListHeight);

  const int buttonY = height - mCancelButton->getHeight() - 22;
  mCancelButton->setPosition(width - mCancelButton->getWidth() - 16, buttonY, false);
  // In a dialog 480 pixels wide with 100 pixel buttons, Cancel starts at 364 and Save at 259,
  // which leaves 5 pixels between them.
  mSaveButton->setPosition(width - mCancelButton->getWidth() - mSaveButton->getWidth() - 21, buttonY, false);
}

// Calling Gui::Object directly passes over Gui::Dialog's handling in these three events.
void ExportLutDialog::mouseMoveEvent(Gui::MouseEvent& event) { Gui::Object::mouseMoveEvent(event); }
void ExportLutDialog::mousePressEvent(Gui::MouseEvent& event) { Gui::Object::mousePressEvent(event); }
void ExportLutDialog::mouseReleaseEvent(Gui::MouseEvent& event) { Gui::Object::mouseReleaseEvent(event); }

// A refused showing leaves the menus alone: nothing would give them back.
void ExportLutDialog::showAndDisableMenus() {
  setVisible(true);
  if (isVisible()) enableMenus(false);
}

void ExportLutDialog::setConversionEnabled(bool enabled) { mConversionList->setEnabled(enabled); }

// colorSpaceSlot passes on -1 for the "No conversion" entry, which leaves the former index in
// place; exportLutTo settles the index anew from the list.
void ExportLutDialog::setColorSpaceIndex(int index) {
  if (index >= 0 && index < static_cast<int>(colorSpaceNames().size())) mColorSpaceIndex = index;
}

// The mesh list is emptied even when the text matches no format; the id and extension then keep
// their former values.
void ExportLutDialog::formatSlot(const std::string& text) {
  mMeshList->clear();
  const auto& table = formats();
  const auto row = std::find_if(table.begin(), table.end(),
                                [&](const Format& format) { return text == format.displayName; });
  if (row == table.end()) return;
  mFormatId = row->id;
  mExtension = row->extension;
  for (int size : row->meshSizes) mMeshList->addItem(std::to_string(size));
  // The preselected size is looked up to get its row: sizes {17, 33, 65} with 33 selected give row
  // 1.
  const auto selected = std::find(row->meshSizes.begin(), row->meshSizes.end(), row->selectedSize);
  mMeshList->setCurrentIndex(static_cast<int>(selected - row->meshSizes.begin()), false);
}

void ExportLutDialog::colorSpaceSlot(const std::string& text) { setColorSpaceIndex(nameIndex(text)); }

// An ordinary target keeps one row per name in the order of colorSpaceNames(), so nameIndex also
// gives the row: for "P3-D65" row 3 reads "No conversion (P3-D65)" and becomes current. A target
// that LookModel counts as HDR gets just its own entry, since the other names are skipped.
void ExportLutDialog::updateColorSpaceList() {
  const std::string& target = mTargetColorSpace;
  const bool hdr = LookModel::isHdrColorSpace(target);
  mConversionList->clear();
  for (const std::string& name : colorSpaceNames()) {
    if (name == target) {
      mConversionList->addItem(kNoConversion + target + ")");
    } else if (!hdr) {
      mConversionList->addItem(name);
    }
  }
  if (hdr) {
    mConversionList->setCurrentIndex(0, false);
  } else {
    mConversionList->setCurrentIndex(std::max(nameIndex(target), 0), true);
  }
}

int ExportLutDialog::selectedColorSpaceIndex() const {
  const int index = nameIndex(mConversionList->getText());
  if (index >= 0) return index;
  // The target itself: the look's own target, so that "No conversion"
  // never converts even when the stored name lags behind the look.
  const int target = mLookModel ? mLookModel->getTargetColorSpaceIndex() : -1;
  if (target >= 0 && target < static_cast<int>(colorSpaceNames().size())) return target;
  return std::max(nameIndex(mTargetColorSpace), 0);
}

// With extension "cube", "a.CUBE" stays as it is and "a.v2" becomes "a.v2.cube".
std::string ExportLutDialog::pathWithExtension(const std::string& path, const std::string& extension) {
  const std::string suffix = "." + extension;
  return endsWithIgnoringCase(path, suffix) ? path : path + suffix;
}

// Does not call the base accept(), so the dialog remains open while the file is chosen and after
// the chooser is cancelled.
void ExportLutDialog::accept() {
  const std::vector<std::string> chosen =
      getWindow()->showFileDialog("Save 3d LUT as...", true, "", {mExtension}, false, false, "");
  if (chosen.empty() || chosen.front().empty()) return;
  exportLutTo(chosen.front());
}

bool ExportLutDialog::exportLutTo(const std::string& chosenPath) {
  mColorSpaceIndex = selectedColorSpaceIndex();
  const bool includeCdl = mCdlCheckbox->getCheckState() == Gui::Checkbox::Checked;
  const std::string path = pathWithExtension(chosenPath, mExtension);
  const std::string meshText = mMeshList->getText();
  // from_chars leaves n at 0 when the text does not begin with a number, as with an empty mesh
  // list.
  int n = 0;
  std::from_chars(meshText.data(), meshText.data() + meshText.size(), n);
  try {
    if (mLookModel == nullptr) throw ErrorValue("There is no look to export.");
    // Three doubles for each of the n * n * n points: 33 gives 107811. The cast puts the product
    // into size_t arithmetic instead of int.
    std::vector<double> lattice(3 * static_cast<size_t>(std::max(n, 0)) * n * n);
    mLookModel->exportLut3d(lattice.data(), n, includeCdl, mColorSpaceIndex);
    LutPythonBridge bridge(mResourcesFolder);
    // The writer reports failure by a negative number; turning it into an ErrorValue brings it to
    // the same catch as one thrown by the steps before.
    const int result = bridge.loadLutWriter().writeLutFile(lattice.data(), n, mFormatId, path);
    if (result < 0) {
      throw ErrorValue("The LUT writer could not write the file %s: %s.", path.c_str(),
                       LutPythonBridge::failureReason(result).c_str());
    }
  } catch (const ErrorValue& error) {
    showFailure(error.message);
    return false;
  }
  setVisible(false);
  update();
  return true;
}

// The dialog stays open under the message, with the user's choices.
void ExportLutDialog::showFailure(const std::string& reason) {
  messageBoxRequested("The 3D LUT was not exported.\n" + reason);
}

}  // namespace LMR
