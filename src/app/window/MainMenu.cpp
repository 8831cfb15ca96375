/*
 * Builds the menu bar, turns clicks into signals or into file actions on the look model, and
 * records where the current look came from. Items are stored under member names, and enabling
 * works through lists of those names. The look's file path, clip look name and built-in path
 * change together with the stamp of the file on disk, which the save compares before it
 * overwrites. createMenus and connectWindow have to run before the items are used, because the
 * handlers use the model and the window's calls unchecked.
 */
#include "app/window/MainMenu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "base/LookFileName.h"
#include "gui/Application.h"
#include "gui/ApplicationWindows.h"
#include "gui/Button.h"
#include "gui/GuiMessageBox.h"
#include "gui/KovaResource.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuLinux.h"
#include "gui/Settings.h"
#include "gui/Window.h"
#include "guicomponents/BuiltInImage.h"

namespace LMR {

namespace {

// Modifier bits, joined with |: kCtrl | kShift is 3.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kMenuLayer = 1000;
constexpr const char* kDefaultLookName = "Look";

// The "(X)" marks the chosen item of a pair. Nothing links the two items of a pair, so whoever
// changes one caption changes the other with it.
const char* const kUseClipLookOn = "(X)   Use individual look from Quicktime";
const char* const kUseClipLookOff = "(  )   Use individual look from Quicktime";
const char* const kUseLookEditorOn = "(X)   Use look editor";
const char* const kUseLookEditorOff = "(  )   Use look editor";
const char* const kImageSequencesOn = "(X)   Image sequences";
const char* const kImageSequencesOff = "(  )   Image sequences";
const char* const kSingleFilesOn = "(X)   Single files";
const char* const kSingleFilesOff = "(  )   Single files";

// The items the main window and the look history address by name.
const std::vector<std::string> kNamedItems = {"mMenuItemUndo",       "mMenuItemRedo",     "mMenuItemToggle",
                                              "mMenuItemShowPictra", "mMenuItemSaveLook", "mMenuItemOpen",
                                              "mMenuItemNewLook",    "mMenuItemResetLook"};

// Undo, Redo and Toggle are left out, so switching this list keeps the state the look history gave
// them.
const std::vector<const char*> kAllButHistory = {"mMenuItemUseClipLook",
                                                 "mMenuItemUseLookEditor",
                                                 "mMenuItemVideoNormalization",
                                                 "mMenuItemExportLut",
                                                 "mMenuItemShowPictra",
                                                 "mMenuItemSaveLook",
                                                 "mMenuItemSaveLookAs",
                                                 "mMenuItemSaveToLibrary",
                                                 "mMenuItemExportCdl",
                                                 "mMenuItemExport",
                                                 "mMenuItemLookSource",
                                                 "mMenuItemDpxHandling",
                                                 "mMenuItemResetLook",
                                                 "mMenuItemFullScreen",
                                                 "mMenuItemAbout",
                                                 "mMenuItemPreferences",
                                                 "mMenuItemExit",
                                                 "mMenuItemOpen",
                                                 "mMenuItemKeyboardShortcuts",
                                                 "mMenuItemLookEditor",
                                                 "mMenuItemMetaDataPanel",
                                                 "mMenuItemImageSequences",
                                                 "mMenuItemSingleFiles",
                                                 "mMenuItemFrameInformation",
                                                 "mMenuItemNewLook"};

// The saving items are not among them: a look shown without its grade (LOOK
// off, NACRE) is still the look, and saving writes it as closing does.
const std::vector<const char*> kLookEditing = {
    "mMenuItemUseClipLook",     "mMenuItemUseLookEditor", "mMenuItemVideoNormalization",
    "mMenuItemExportLut",       "mMenuItemResetLook",     "mMenuItemExportCdl",
    "mMenuItemExport",          "mMenuItemLookSource",    "mMenuItemOpen",
    "mMenuItemNewLook",         "mMenuItemLookEditor",    "mMenuItemMetaDataPanel",
    "mMenuItemFrameInformation"};

// A clip's look name as one harmless file name; a name with nothing but
// separators and dots left gets the plain default.
std::string suggestedLookFileName(const std::string& lookName) {
  const std::string safe = safeFileNameComponent(lookBaseName(lookName));
  const bool usable = std::any_of(safe.begin(), safe.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to non-ASCII UTF-8 letters, so a name written in another script is
    // kept. The cast comes first because isalnum is undefined for a negative char.
    return byte >= 0x80 || std::isalnum(byte);
  });
  return (usable ? safe : std::string(kDefaultLookName)) + ".kvl";
}

bool fileExists(const std::string& path) {
  struct stat status {};
  // A folder of that name counts as existing too, and a path that stat cannot reach counts as
  // free.
  return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

// The menus do not exist yet after this: until createMenus has run, getItem returns null. Window
// and settings are borrowed and not deleted here.
MainMenu::MainMenu(Gui::Window* window, Gui::Settings* settings) : mWindow(window), mSettings(settings) {}

// The bar menu holds the items and their submenus; it goes before the bar it
// lies on.
MainMenu::~MainMenu() {
  mBarMenu.reset();
  mMenuBar.reset();
}

void MainMenu::createMenus() {
  // On a second call the stored item pointers would dangle as soon as the old bar menu is gone, so
  // the list is emptied first. The bar menu then goes before its bar is replaced, as in the
  // destructor.
  mItems.clear();
  mBarMenu.reset();
  mMenuBar = std::make_unique<Gui::MenuBar>(mWindow, kMenuLayer);
  mBarMenu = std::make_unique<Gui::MenuLinux>(mMenuBar.get(), mWindow);
  auto submenu = [this](const std::string& text) {
    return static_cast<Gui::MenuLinux*>(mBarMenu->addItem(text, "", 0)->createSubmenu());
  };
  createFileMenu(submenu("File"));
  createEditMenu(submenu("Edit "));
  createViewMenu(submenu("View"));
  createHelpMenus(mBarMenu.get());
  // These four start disabled and wait for setMenuItemEnabled. "mMenuItemShowPictra" is also in
  // kAllButHistory, so setItemsEnabled(true) switches it on as well.
  for (const char* member : {"mMenuItemToggle", "mMenuItemUndo", "mMenuItemRedo", "mMenuItemShowPictra"}) {
    getItem(member)->setEnabled(false);
  }
}

void MainMenu::connectWindow(LookModel& lookModel, WindowCalls calls) {
  // The model is kept by address and has to outlive the menu's use of it.
  mLookModel = &lookModel;
  mWindowCalls = std::move(calls);
}

Gui::MenuItem* MainMenu::addItem(Gui::MenuLinux* menu, const char* member, const std::string& text,
                                 const std::string& key, int modifiers) {
  Gui::MenuItem* item = menu->addItem(text, key, modifiers);
  // The name is the key for getItem, which returns the first match: a second item under the same
  // name could not be reached.
  mItems.emplace_back(member, item);
  return item;
}

Gui::MenuItem* MainMenu::addItem(Gui::MenuLinux* menu, const char* member, const std::string& text,
                                 const std::string& key, int modifiers, Handler handler) {
  Gui::MenuItem* item = addItem(menu, member, text, key, modifiers);
  // The handler is a pointer to a member function, copied into the connection and called on this
  // menu.
  item->activated.connect([this, handler] { (this->*handler)(); });
  return item;
}

// The items go with the menu, so their connections to its signals end with it.
void MainMenu::createFileMenu(Gui::MenuLinux* menu) {
  addItem(menu, "mMenuItemNewLook", "New Look File...", "n", kCtrl | kShift)->activated.connect([this] {
    newLookRequested();
  });
  addItem(menu, "mMenuItemOpen", "Open Look/LUT File...", "o", kCtrl, &MainMenu::openLookOrLut);
  menu->addSeparator();
  addItem(menu, "mMenuItemSaveLook", "Save Look", "s", kCtrl, &MainMenu::saveLookClicked);
  addItem(menu, "mMenuItemSaveLookAs", "Save Look as...", "s", kCtrl | kShift, &MainMenu::saveLookAsClicked);
  // The letter n serves three items, told apart by their modifiers: alone it saves to the library,
  // with Ctrl it switches the video normalization, with Ctrl and Shift it starts a new look.
  addItem(menu, "mMenuItemSaveToLibrary", "Save Look to Library", "n", 0, &MainMenu::saveLookToLibrary);
  auto* exportMenu = static_cast<Gui::MenuLinux*>(addItem(menu, "mMenuItemExport", "Export", "", 0)->createSubmenu());
  addItem(exportMenu, "mMenuItemExportCdl", "CDL Parameters as XML...", "p", kCtrl | kShift, &MainMenu::exportCdl);
  addItem(exportMenu, "mMenuItemExportLut", "3D LUT...", "l", kCtrl)->activated.connect([this] {
    exportLutRequested();
  });
  menu->addSeparator();
  addItem(menu, "mMenuItemExit", "Exit", "", 0, &MainMenu::exitApplication);
}

// Letters match in either case, so "Step Backwards" takes Shift beside Ctrl
// to stay apart from "Undo".
void MainMenu::createEditMenu(Gui::MenuLinux* menu) {
  // Member names and captions differ here: "mMenuItemToggle" reads "Undo" and "mMenuItemUndo"
  // reads "Step Backwards". Code that enables an item has to go by the member name.
  addItem(menu, "mMenuItemToggle", "Undo", "z", kCtrl)->activated.connect([this] { toggleRequested(); });
  addItem(menu, "mMenuItemUndo", "Step Backwards", "Z", kCtrl | kShift)->activated.connect([this] { undoRequested(); });
  addItem(menu, "mMenuItemRedo", "Step Forwards", "Y", kCtrl)->activated.connect([this] { redoRequested(); });
  menu->addSeparator();
  addItem(menu, "mMenuItemResetLook", "Reset Look", "r", kCtrl)->activated.connect([this] { resetLookRequested(); });
}

void MainMenu::createViewMenu(Gui::MenuLinux* menu) {
  addItem(menu, "mMenuItemVideoNormalization", "Switch Video Normalization OFF", "n", kCtrl,
          &MainMenu::switchVideoNormalization);
  menu->addSeparator();
  addItem(menu, "mMenuItemFullScreen", "Full Screen Mode", "\t", 0)->activated.connect([this] { fullScreenToggled(); });
  menu->addSeparator();
  addItem(menu, "mMenuItemLookEditor", "Show Look Editor", "c", 0)->activated.connect([this] { lookEditorToggled(); });
  addItem(menu, "mMenuItemMetaDataPanel", "Show Metadata Panel", "m", 0)->activated.connect([this] {
    metaDataPanelToggled();
  });
  addItem(menu, "mMenuItemFrameInformation", "Hide Frame Information", ".", 0)->activated.connect([this] {
    frameInformationToggled();
  });
  menu->addSeparator();
  auto* source =
      static_cast<Gui::MenuLinux*>(addItem(menu, "mMenuItemLookSource", "Look Source", "", 0)->createSubmenu());
  // The mark starts on the clip's look because ClipLooks starts with mUseClipLook true; the two
  // start values have to agree, since no signal is sent while the menu is built.
  addItem(source, "mMenuItemUseClipLook", "(X)   Use Individual Look From Quicktime", "", 0, &MainMenu::useClipLook);
  addItem(source, "mMenuItemUseLookEditor", "(  )   Use Look Editor", "", 0, &MainMenu::useLookEditor);
  auto* dpx =
      static_cast<Gui::MenuLinux*>(addItem(menu, "mMenuItemDpxHandling", "DPX-file Handling", "", 0)->createSubmenu());
  addItem(dpx, "mMenuItemImageSequences", "(X)   Image sequences", "", 0, &MainMenu::useImageSequences);
  addItem(dpx, "mMenuItemSingleFiles", "(  )   Single Files", "", 0, &MainMenu::useSingleFiles);
  menu->addSeparator();
  addItem(menu, "mMenuItemShowPictra", "Show Pictra", "i", kCtrl, &MainMenu::showPictraClicked);
}

void MainMenu::createHelpMenus(Gui::MenuLinux* bar) {
  auto* options = static_cast<Gui::MenuLinux*>(bar->addItem("Options", "", 0)->createSubmenu());
  addItem(options, "mMenuItemPreferences", "Preferences", "", 0)->activated.connect([this] { preferencesRequested(); });
  auto* help = static_cast<Gui::MenuLinux*>(bar->addItem("Help", "", 0)->createSubmenu());
  addItem(help, "mMenuItemKeyboardShortcuts", "Keyboard Shortcuts...", "h", 0)->activated.connect([this] {
    keyboardShortcutsRequested();
  });
  // Added without a member name, so the enabling lists do not reach it and it stays available
  // while the other items are off.
  help->addItem("Online Help", "", 0)->activated.connect([this] { openOnlineHelp(); });
  help->addSeparator();
  const std::string about = "About " + mWindow->getApplication()->getName();
  addItem(help, "mMenuItemAbout", about, "", 0)->activated.connect([this] { aboutToggled(); });
}

// Gives null for an unknown name. The caption setters below use the result unchecked, so they need
// the menus created first.
Gui::MenuItem* MainMenu::getItem(const std::string& name) const {
  for (const auto& [member, item] : mItems) {
    if (member == name) return item;
  }
  return nullptr;
}

void MainMenu::setMenuItemEnabled(const std::string& name, bool enabled) {
  // Names outside kNamedItems are ignored without a message: "mMenuItemExit", for example, cannot
  // be switched from here although the item exists.
  if (std::find(kNamedItems.begin(), kNamedItems.end(), name) == kNamedItems.end()) return;
  if (Gui::MenuItem* item = getItem(name)) item->setEnabled(enabled);
}

void MainMenu::setEnabled(const std::vector<const char*>& members, bool enabled) {
  for (const char* member : members) {
    if (Gui::MenuItem* item = getItem(member)) item->setEnabled(enabled);
  }
}

void MainMenu::setItemsEnabled(bool enabled) {
  // The value and the mode record which list was switched last, 0 for this one and 1 for
  // kLookEditing, so that setMenusActive can repeat the same call later.
  mItemsEnabled = enabled;
  mEnablingMode = 0;
  setEnabled(kAllButHistory, enabled);
}

void MainMenu::setLookEditingEnabled(bool enabled) {
  mItemsEnabled = enabled;
  mEnablingMode = 1;
  // Items outside the list keep their state, so this call alone does not bring back, say, the
  // saving items after setItemsEnabled(false).
  setEnabled(kLookEditing, enabled);
}

// Neither this nor disableExportLut is recorded in the value and mode, so the next switch of
// either list decides about the item again.
void MainMenu::enableExportLut() { setEnabled({"mMenuItemExportLut"}, true); }

void MainMenu::disableExportLut() { setEnabled({"mMenuItemExportLut"}, false); }

void MainMenu::setMenusActive(bool active) {
  if (!active) {
    // Both values are copied before setItemsEnabled(false), which overwrites them. There is room
    // for one state: a second false in a row stores the switched-off one.
    mRememberedItemsEnabled = mItemsEnabled;
    mRememberedEnablingMode = mEnablingMode;
    setItemsEnabled(false);
  } else {
    // Everything comes on first because kLookEditing covers just a part of the items. After
    // setLookEditingEnabled(false), a false and a true here give mode 1 and value false: the
    // saving items and Preferences return, while Open and Reset Look go off again.
    setItemsEnabled(true);
    if (mRememberedEnablingMode == 0) {
      setItemsEnabled(mRememberedItemsEnabled);
    } else if (mRememberedEnablingMode == 1) {
      setLookEditingEnabled(mRememberedItemsEnabled);
    }
  }
  mMenusActive = active;
}

void MainMenu::setToggleItemText(const std::string& text) { getItem("mMenuItemToggle")->setText(text); }

void MainMenu::setLookEditorShown(bool shown) {
  getItem("mMenuItemLookEditor")->setText(shown ? "Hide Look Editor" : "Show Look Editor");
}

void MainMenu::setMetaDataPanelShown(bool shown) {
  getItem("mMenuItemMetaDataPanel")->setText(shown ? "Hide Metadata Panel" : "Show Metadata Panel");
}

void MainMenu::setFrameInformationShown(bool shown) {
  getItem("mMenuItemFrameInformation")->setText(shown ? "Hide Frame Information" : "Show Frame Information");
}

void MainMenu::setFullScreenItemText(const std::string& text) { getItem("mMenuItemFullScreen")->setText(text); }

// Changes the caption alone; the picture on show is not toggled and pictraToggled is not sent.
void MainMenu::resetPictraItemText() { getItem("mMenuItemShowPictra")->setText("Show Pictra"); }

// The path comes with the file just read, written or renamed here.
void MainMenu::setLookFileName(const std::string& path) {
  mLookFileName = path;
  // The stamp describes the file as it is at this moment. Taken later, it could include another
  // program's write, and saveLook would not notice that change.
  mLookFileStamp = LookFileStamp::of(path);
  mClipLookName.clear();
  mBuiltInLookPath.clear();
  // Sent last, so that listeners find path, stamp and clip name already in agreement.
  lookNameChanged();
}

void MainMenu::setClipLookName(const std::string& name) {
  // With no path, saveLook turns to saveLookAs, which offers a file name made from the clip look's
  // name.
  mLookFileName.clear();
  mLookFileStamp = LookFileStamp();
  mClipLookName = name;
  mBuiltInLookPath.clear();
  lookNameChanged();
}

void MainMenu::restoreLookFileRef(const LookFileRef& file) {
  mLookFileName = file.path;
  mClipLookName = file.clipLookName;
  // The stamp comes from the record and is not read anew: if the file changed on disk after the
  // record was made, the next save still asks.
  mLookFileStamp = file.stamp;
  mBuiltInLookPath = file.builtInPath;
  lookNameChanged();
}

// Only a look that takes the place of the current one goes without a name.
void MainMenu::clearLookFileName() {
  mLookFileName.clear();
  mLookFileStamp = LookFileStamp();
  mClipLookName.clear();
  mBuiltInLookPath.clear();
  // A signal of its own, not lookNameChanged: the look has lost its source and has no new name to
  // show.
  lookFileCleared();
}

// The title drops the file of the look before: a demo look is untitled.
void MainMenu::setBuiltInLook(const std::string& path) {
  // Clearing has to come first, since it empties mBuiltInLookPath too. Listeners get
  // lookFileCleared and then lookNameChanged.
  clearLookFileName();
  mBuiltInLookPath = path;
  lookNameChanged();
}

// Letter case counts: "look.CUBE" is opened as a look file.
void MainMenu::openLookOrLut() {
  const std::vector<std::string> paths =
      mWindow->showFileDialog("Open Look or LUT", false, "", {"lut", "cube", "kvl", "KVL", "xml"}, false, false, "");
  if (paths.empty()) return;
  const std::string& path = paths.front();
  const std::size_t dot = path.rfind('.');
  // The extension keeps its dot and starts at the last one: "a.b.cube" gives ".cube". A name
  // without a dot gives an empty extension and is opened as a look file.
  const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
  if (extension == ".lut" || extension == ".cube") {
    loadUserLut(path);
  } else if (extension == ".xml") {
    loadXmlLook(path);
  } else {
    lookFileOpenRequested(path);
  }
}

// A warning (values clipped) is shown like an error; the LUT stays loaded.
void MainMenu::loadUserLut(const std::string& path) {
  // Compared with the table after the load, because the result alone does not tell: a load with a
  // warning can still have taken the LUT in.
  const auto before = mLookModel->getUserLutTable();
  ErrorValue result;
  try {
    // Failures arrive as a return value or as an exception; both end in result, so one check below
    // reports them.
    result = mLookModel->loadLutFile(path);
  } catch (const ErrorValue& error) {
    result = error;
  }
  // The LUT taken in is a step of the look history.
  if (mLookModel->getUserLutTable() != before) lutTakenIn();
  if (result.isError || !result.message.empty()) messageBoxRequested(result.message);
}

// XML camera looks are made for Rec. 709; the look becomes the user LUT.
void MainMenu::loadXmlLook(const std::string& path) {
  const std::string failed = "Failed to load file '" + path + "'.";
  // Checked before the file is read, so a wrong target leaves the model as it was.
  if (mLookModel->getTargetColorSpaceName() != "Rec. 709") {
    messageBoxRequested(failed + " Before loading change Target Color Space to Rec. 709");
    return;
  }
  ErrorValue result = mLookModel->loadXmlLook(path);
  if (!result.isError) {
    // A zeroed table of 3 * 33 * 33 * 33 = 107811 values, two bytes each, so the size passed on is
    // 215622. It is passed in bytes, not in values.
    const std::vector<uint16_t> empty(3 * 33 * 33 * 33, 0);
    result = mLookModel->applyXmlLookAsUserLut(empty.data(), empty.size() * sizeof(uint16_t), path);
    if (!result.isError) lutTakenIn();
  }
  // The reason goes with the refusal: a file too large or not a camera look
  // is told apart from one that cannot be rendered.
  if (result.isError) messageBoxRequested(failed + "\n" + result.message);
}

void MainMenu::exportCdl() {
  const std::vector<std::string> paths =
      mWindow->showFileDialog("Save CDL parameters as...", true, "", {"cdl"}, false, false, "");
  if (paths.empty()) return;
  try {
    // The text names the look's source inside the exported file, while paths.front() is where that
    // file goes.
    mLookModel->exportCdlXml(paths.front(), cdlLookFileText());
  } catch (const ErrorValue&) {
    messageBoxRequested("Failed to write file '" + paths.front() + "'.");
  }
}

// The values written are the look on screen: a look changed since its file
// was saved is said to be unsaved, not to be that file.
std::string MainMenu::cdlLookFileText() const {
  // With "a.kvl" and unsaved changes the text is "a.kvl (unsaved changes)". A look without a file
  // gives an empty text, changed or not.
  if (mLookFileName.empty() || !mLookModel->isModified()) return mLookFileName;
  return mLookFileName + " (unsaved changes)";
}

bool MainMenu::isDpxClip() const { return mWindowCalls.isDpxClipOpen(); }

void MainMenu::saveLookClicked() {
  // The test sits in the click handler, not in saveLook: LookCommands calls saveLook directly once
  // its warning is answered, and a test there would raise the request again.
  if (isDpxClip()) {
    dpxSaveLookRequested();
    return;
  }
  saveLook();
}

void MainMenu::saveLookAsClicked() {
  if (isDpxClip()) {
    dpxSaveLookAsRequested();
    return;
  }
  saveLookAs();
}

// Only a refused name is called one: a full disk or a folder that cannot be
// written is not.
void MainMenu::showSaveFailure(const ErrorValue& error) {
  // The error code picks the title; the message is passed on unchanged in both cases.
  const char* title = error.code == LookModel::kInvalidLookFileName ? "Invalid File Name" : "Look Not Saved";
  saveFailed(title, error.message);
}

// The save waits for the answer, as it waits for the file chooser: the loop
// runs on inside. Cancel is the default, so Return keeps the other file.
MainMenu::ChangedFileAnswer MainMenu::askAboutChangedLookFile(const std::string& path) {
  Gui::GuiMessageBox box(mWindow, false);
  Gui::Button* saveAs = box.addButton();
  saveAs->setText("Save As...");
  box.showQuestion(
      mWindow->getApplication()->getName(),
      "The look file " + path + " was changed on disk since it was opened or saved.\n" + "Do you want to overwrite it?",
      "", GuiComponents::builtInImage(*mWindow, &Gui::KovaResource::mIconWarningLarge), true, "Overwrite", "Cancel");
  // Cancel needs no handler of its own: a box that closes without one of the other two clicks
  // leaves this value.
  ChangedFileAnswer answer = ChangedFileAnswer::Cancel;
  // The handlers write to a local variable by reference. The scoped connections are declared after
  // it and so end before it does.
  const boost::signals2::scoped_connection overwriteChosen =
      box.mFirstClicked.connect([&answer] { answer = ChangedFileAnswer::Overwrite; });
  const boost::signals2::scoped_connection saveAsChosen =
      saveAs->clicked.connect([&answer](Gui::Control&) { answer = ChangedFileAnswer::SaveAs; });
  // If the application is of another type the cast gives null, the loop is skipped and the box is
  // still visible, which counts as Cancel below.
  auto* application = dynamic_cast<Gui::ApplicationWindows*>(mWindow->getApplication());
  while (box.isVisible() && application && !application->isQuitRequested()) application->runPasses(1);
  // A box still visible here was not answered, for instance because the program is quitting; the
  // file on disk is then kept.
  return box.isVisible() ? ChangedFileAnswer::Cancel : answer;
}

// Another program, or another instance of this one, may have written the
// file since: it is replaced only when the user says so.
bool MainMenu::saveLook() {
  // This also records mode 0 with value true, so a limit set earlier by
  // setLookEditingEnabled(false) no longer applies, even if the save is cancelled.
  setItemsEnabled(true);
  if (mLookFileName.empty()) return saveLookAs();
  if (LookFileStamp::of(mLookFileName) != mLookFileStamp) {
    const ChangedFileAnswer answer = askAboutChangedLookFile(mLookFileName);
    if (answer == ChangedFileAnswer::SaveAs) return saveLookAs();
    // False tells the caller that nothing was written: LookCommands::saveAndClose then keeps the
    // window open.
    if (answer == ChangedFileAnswer::Cancel) return false;
  }
  try {
    enableMenus(true);
    mLookModel->saveLookFile(mLookFileName);
    // The write itself changed the file. Without a new stamp the next save would take it for
    // another program's change and ask.
    mLookFileStamp = LookFileStamp::of(mLookFileName);
    libraryChanged();
    lookFileWritten();
    return true;
  } catch (const ErrorValue& error) {
    showSaveFailure(error);
    return false;
  }
}

bool MainMenu::saveLookAs() {
  setItemsEnabled(true);
  // Read once, so that the dialog's start folder and the comparison after it use the same text.
  const std::string folder = libraryFolder();
  const std::vector<std::string> paths =
      mWindow->showFileDialog("Save Look as...", true, folder, {"kvl", "KVL"}, false, false,
                              mClipLookName.empty() ? std::string() : suggestedLookFileName(mClipLookName));
  if (paths.empty()) return false;
  const std::string& path = paths.front();
  // A comparison of text from the start of the path: files in subfolders of the library count as
  // inside, and an empty folder text matches every path. The result decides just whether the
  // library is told to update.
  return saveLookTo(path, path.compare(0, folder.size(), folder) == 0);
}

bool MainMenu::saveLookTo(const std::string& path, bool libraryRefresh) {
  try {
    mLookModel->saveLookFile(path);
    // Reached only if the write did not throw. It also takes the stamp of the new file, so no
    // separate step is needed as in saveLook.
    setLookFileName(path);
    if (libraryRefresh) libraryChanged();
    lookFileWritten();
    return true;
  } catch (const ErrorValue& error) {
    showSaveFailure(error);
    return false;
  }
}

void MainMenu::lookFileWritten() { lookFileSaved(); }

std::string MainMenu::libraryFolder() const { return mWindowCalls.lookLibraryFolder(); }

std::string MainMenu::libraryFileName(const std::tm& localTime) {
  char name[64];
  // A tm counts years from 1900 and months from 0: tm_year 100 and tm_mon 0 give "200001". Fixed
  // widths with leading zeros make the names sort by time.
  std::snprintf(name, sizeof name, "Look_%04d%02d%02d_%02d%02d%02d.kvl", localTime.tm_year + 1900, localTime.tm_mon + 1,
                localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
  return name;
}

// Two saves within one second would otherwise overwrite the first.
std::string MainMenu::unusedLibraryPath() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form fills the caller's own struct instead of a buffer shared by the whole
  // process.
  localtime_r(&now, &local);
  const std::string folder = libraryFolder() + "/";
  const std::string name = libraryFileName(local);
  std::string path = folder + name;
  // The four characters cut off are ".kvl", so the number goes before the extension.
  const std::string stem = name.substr(0, name.size() - 4);
  // The plain name is tried first. If it is taken, "_2" is appended to the stem, then "_3", until
  // a name is free.
  for (int number = 2; fileExists(path); ++number) path = folder + stem + "_" + std::to_string(number) + ".kvl";
  return path;
}

// The new file becomes the look's file only once it is written: a library
// folder that has gone away leaves the look with the file it had.
void MainMenu::saveLookToLibrary() {
  setItemsEnabled(true);
  enableMenus(true);
  // The result is not needed: saveLookTo has already reported a failure. The file lies in the
  // library, so the refresh is asked for without comparing paths.
  saveLookTo(unusedLibraryPath(), true);
}

void MainMenu::switchVideoNormalization() {
  // The call returns the state after the switch, and the caption names what the next click does:
  // on gives "OFF".
  const bool on = mWindowCalls.toggleVideoNormalization();
  getItem("mMenuItemVideoNormalization")
      ->setText(on ? "Switch Video Normalization OFF" : "Switch Video Normalization ON");
}

void MainMenu::useClipLook() {
  getItem("mMenuItemUseClipLook")->setText(kUseClipLookOn);
  getItem("mMenuItemUseLookEditor")->setText(kUseLookEditorOff);
  // The menu stores no flag for the choice. The captions show it and this signal carries it, so
  // both change together here.
  useClipLookChanged(true);
}

void MainMenu::useLookEditor() {
  getItem("mMenuItemUseClipLook")->setText(kUseClipLookOff);
  getItem("mMenuItemUseLookEditor")->setText(kUseLookEditorOn);
  useClipLookChanged(false);
}

void MainMenu::useImageSequences() {
  getItem("mMenuItemImageSequences")->setText(kImageSequencesOn);
  getItem("mMenuItemSingleFiles")->setText(kSingleFilesOff);
  // Sent on each click, also when this choice was already marked; listeners have to accept the
  // same value twice.
  imageSequencesToggled(true);
}

void MainMenu::useSingleFiles() {
  getItem("mMenuItemImageSequences")->setText(kImageSequencesOff);
  getItem("mMenuItemSingleFiles")->setText(kSingleFilesOn);
  imageSequencesToggled(false);
}

void MainMenu::showPictraClicked() {
  const bool shown = mWindowCalls.togglePictra();
  // The caption follows the state the window returns, not an assumed flip, so it stays right if
  // the window did not change the picture.
  getItem("mMenuItemShowPictra")->setText(shown ? "Show Selected Clip" : "Show Pictra");
  pictraToggled(shown);
}

void MainMenu::openOnlineHelp() { mWindow->getApplication()->openFile(kOnlineHelpAddress); }

// Leaving goes through the window's close request: unsaved changes are asked
// for, the settings are written and the window is torn down in order.
void MainMenu::exitApplication() { mWindow->close(); }

}  // namespace LMR
