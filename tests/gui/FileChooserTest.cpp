/*
 * Runs the file chooser modally while a second thread plays a user. The test thread is the GUI
 * thread and blocks inside the dialog's own event loop; the player thread posts each step to it,
 * gets back a command such as an xdotool click, and runs that command itself. Widgets and the two
 * chooser members are therefore touched on the GUI thread alone, without locks. A step is asked
 * again until it answers with a command, which is how the script keeps pace with the chooser.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FolderTree.h"
#include "gui/Button.h"
#include "gui/Dropdown.h"
#include "gui/FileChooser.h"
#include "gui/FileChooserItem.h"
#include "gui/FileLocator.h"
#include "gui/FileTextField.h"
#include "gui/GuiMessageBox.h"
#include "gui/List.h"
#include "gui/TreeItem.h"
#include "support/ExternalProgram.h"
#include "support/gui/KovaDesktopFixture.h"

namespace {

using Command = std::vector<std::string>;
// Looks at the open chooser on the GUI thread and answers the next command
// to run, or nothing while the chooser is not ready for it.
using Step = std::function<Command(Gui::FileChooser&)>;

// The program "true" does nothing and succeeds. A step that only looks answers with it, since an
// empty command would mean "not ready" and have the step run again.
const Command kNothing = {"true"};

Gui::Xy<int> centreOf(const Gui::Object& object) {
  return {object.getX(true) + object.getWidth() / 2, object.getY(true) + object.getHeight() / 2};
}

// Takes window coordinates and uses them as screen coordinates. Two clicks come 60 ms apart, close
// enough to count as a double click.
Command clickAt(Gui::Xy<int> point, int clicks = 1) {
  return {"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y), "click", "--repeat",
          std::to_string(clicks), "--delay", "60", "1"};
}

// Clicks (or double-clicks) the row of the entry with that name once it is listed.
Step clickEntry(const std::string& name, int clicks = 1) {
  return [name, clicks](Gui::FileChooser& chooser) -> Command {
    Gui::List* list = chooser.getList();
    for (int row = 0; row < list->getItemCount(); ++row) {
      auto* entry = dynamic_cast<Gui::FileChooserItem*>(list->getItem(row));
      if (entry && entry->getName() == name) {
        // Rows are 20 pixels high, so row 3 is clicked 70 pixels below the list's top. No scroll
        // offset is added: the row must be in view with the list unscrolled.
        return clickAt({list->getX(true) + 60, list->getY(true) + row * 20 + 10}, clicks);
      }
    }
    return {};
  };
}

Step clickButton(std::function<Gui::Object*(Gui::FileChooser&)> find) {
  return [find](Gui::FileChooser& chooser) -> Command {
    Gui::Object* object = find(chooser);
    // A missing or hidden object means "ask again", so a step can wait for a button that appears
    // later, such as one in the overwrite question.
    if (!object || !object->isVisible()) return {};
    return clickAt(centreOf(*object));
  };
}

// Never answers an empty command, so the keys go out as soon as a chooser is known, without
// waiting for the effect of earlier steps. Put a waiting step before it where that effect matters.
Step keys(const std::vector<std::string>& names) {
  return [names](Gui::FileChooser&) {
    Command command = {"xdotool", "key", "--delay", "30"};
    command.insert(command.end(), names.begin(), names.end());
    return command;
  };
}

Step type(const std::string& text) {
  return [text](Gui::FileChooser&) { return Command{"xdotool", "type", "--delay", "30", text}; };
}

// Input reaches the chooser some passes after xdotool returns: a look that
// depends on it waits until the only selected entry is the named one.
Step onceSelected(const std::string& name, std::function<void(Gui::FileChooser&)> look) {
  // The look runs once: as soon as it has run, the step answers and is not asked again.
  return [name, look](Gui::FileChooser& chooser) -> Command {
    const std::vector<Gui::TreeItem*> selection = chooser.getList()->getSelection();
    if (selection.size() != 1) return {};
    auto* entry = dynamic_cast<Gui::FileChooserItem*>(selection.front());
    if (!entry || entry->getName() != name) return {};
    look(chooser);
    return kNothing;
  };
}

Step inspect(std::function<void(Gui::FileChooser&)> look) {
  return [look](Gui::FileChooser& chooser) {
    look(chooser);
    return kNothing;
  };
}

// A chooser driven by real input on the folder tree, in a window large
// enough for it.
class FileChooserTest : public GuiTest::KovaDesktopTest {
 protected:
  void SetUp() override {
    GuiTest::KovaDesktopTest::SetUp();
    // A skip in the base class only returns from its own function, so this one must stop too
    // before it uses the window.
    if (IsSkipped()) return;
    mWindow->resize(1000, 700);
    // The new size takes effect only once the X server's answer has been handled, and the tests
    // click at positions that depend on it.
    ASSERT_TRUE(pumpUntil([this] { return mWindow->getWidth() == 1000 && mWindow->getHeight() == 700; }));
  }

  // The tests fill this by position, and basket and folders are neighbouring flags: swapping them
  // would still compile. Alone, folders makes the chooser return a folder; together with basket it
  // gives the basket whose collection is replaced at each press.
  struct Run {
    bool save = false;
    std::string folder;
    std::vector<std::string> extensions;
    bool basket = false;
    bool folders = false;
    std::string fileName;
  };

  // Runs the chooser while a thread plays the steps, each once the chooser
  // is ready for it; returns what the chooser returned.
  std::vector<std::string> runChooser(const Run& run, const std::vector<Step>& steps) {
    std::vector<std::string> result;
    play(
        [&] {
          result = mWindow->showFileDialog("", run.save, run.folder, run.extensions, run.basket, run.folders,
                                           run.fileName);
        },
        {}, steps);
    return result;
  }

  // Runs the trigger, which opens a chooser, while a thread runs the first
  // command and then plays the steps, each once the chooser is ready for it.
  void play(const std::function<void()>& trigger, const Command& first, const std::vector<Step>& steps) {
    // Set by the player thread and read by the GUI thread, hence atomic.
    std::atomic<bool> done{false};
    std::thread player([&] {
      if (!first.empty()) TestSupport::runProgram(first);
      for (const Step& step : steps) {
        Command command;
        // Each attempt is a round trip through the GUI loop, so the limit counts passes, not time.
        // A step that never becomes ready ends the script, and the check below then reports the
        // chooser as still open.
        for (int attempt = 0; attempt < 2000 && command.empty(); ++attempt) command = ask(step);
        if (command.empty() || command.front() == "gone") break;
        TestSupport::runProgram(command);
      }
      // A chooser the steps did not end is cancelled, so that the test fails
      // instead of waiting.
      Command state;
      // The last command may still be on its way through the X server. These empty steps give the
      // chooser up to 300 passes to close before it counts as stuck.
      for (int attempt = 0; attempt < 300 && state != Command{"gone"}; ++attempt) {
        state = ask([](Gui::FileChooser&) { return Command{}; });
      }
      // Once the chooser has gone, ask answers without running this function, so the failure is
      // added only for one that is still open.
      ask([](Gui::FileChooser& chooser) {
        ADD_FAILURE() << "The chooser was still open in " << chooser.getFolder() << " with the name '"
                      << chooser.getNameField()->getText() << "', the error '" << chooser.getError() << "' and "
                      << chooser.getList()->getSelectionCount() << " selected";
        chooser.cancel();
        return kNothing;
      });
      done = true;
    });
    // Keeps this thread inside an event loop, which is what runs the functions the player posts.
    trigger();
    // Questions the player still asks after the trigger has returned are answered with "gone"
    // instead of reaching a chooser.
    mChooserGone = true;
    // Joining at once could deadlock: the player may be blocked in ask, waiting for a function
    // that only this thread's loop can run.
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    player.join();
    // Reset only after the join, when no question can be pending. A later chooser may be created
    // at the same address, and a stale pointer would make it look known, so its mClosed would
    // never be connected.
    mChooserGone = false;
    mLastChooser = nullptr;
  }

  // Answers the step on the GUI thread: nothing while no chooser is open
  // yet, {"gone"} once it has ended.
  Command ask(const Step& step) {
    // The posted function holds its own share of the promise, which keeps it alive until set_value
    // has finished even if the waiting thread has already taken the answer and returned.
    auto promise = std::make_shared<std::promise<Command>>();
    std::future<Command> answer = promise->get_future();
    mWindow->postToGuiThread([this, promise, step] {
      if (mChooserGone) {
        promise->set_value(Command{"gone"});
        return;
      }
      // A box above the chooser (the overwrite question) may hold the grab.
      auto* chooser = dynamic_cast<Gui::FileChooser*>(mWindow->getTopGrab());
      // Runs once for each new chooser, so mClosed is connected once. When a message box is on top
      // the cast gives null and the last chooser stays in use.
      if (chooser && chooser != mLastChooser) {
        mLastChooser = chooser;
        // The chooser is destroyed soon after it closes: no step may reach it then.
        chooser->mClosed.connect([this] { mChooserGone = true; });
      }
      // Without a chooser the answer is empty, so the player asks again until one has opened.
      promise->set_value(mLastChooser ? step(*mLastChooser) : Command{});
    });
    return answer.get();
  }

  GuiTest::FolderTree mTree;
  // GUI thread only.
  bool mChooserGone = false;
  Gui::FileChooser* mLastChooser = nullptr;
};

bool listedByPython(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names) {
    if (listed == name) return true;
  }
  return false;
}

TEST_F(FileChooserTest, OpeningReturnsAwkwardNamesByteForByte) {
  const std::vector<std::string> listed = mTree.listdir();
  for (const std::string& name : {GuiTest::FolderTree::lineFeedName(), GuiTest::FolderTree::invalidUtf8Name(),
                                  GuiTest::FolderTree::longName(), std::string("Ümlaut.cube")}) {
    ASSERT_TRUE(listedByPython(listed, name));
    // The path is compared as bytes, so a name that is not valid UTF-8 or holds a line feed must
    // come back unaltered.
    const auto result = runChooser({false, mTree.root(), {"cube", "3dl"}, false, false, ""}, {clickEntry(name), keys({"Return"})});
    EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/" + name});
  }
  // A double click opens too; the type list hides what it does not match.
  std::string preselected;
  // Starts out true so that the check below also fails if the look never ran.
  bool notesListed = true;
  const auto result = runChooser({false, mTree.root(), {"cube", "3dl"}, false, false, ""},
                                 {inspect([&](Gui::FileChooser& chooser) {
                                    preselected = chooser.getTypes()->getText();
                                    notesListed = false;
                                    for (int row = 0; row < chooser.getList()->getItemCount(); ++row) {
                                      auto* entry = static_cast<Gui::FileChooserItem*>(chooser.getList()->getItem(row));
                                      if (entry->getName() == "notes.txt") notesListed = true;
                                    }
                                  }),
                                  clickEntry("look.3dl", 2)});
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/look.3dl"});
  EXPECT_EQ(preselected, "All known files");
  EXPECT_FALSE(notesListed);
}

TEST_F(FileChooserTest, FoldersOpenByDoubleClickAndTheUpButtonGoesBack) {
  const std::vector<std::string> inner = mTree.listdir("Sub folder");
  ASSERT_EQ(inner, std::vector<std::string>{"inner.cube"});
  // Each clickEntry waits for its name to be listed, which paces the script: the second "Sub
  // folder" step can't answer until the up button has brought the parent folder back.
  const auto result = runChooser(
      {false, mTree.root(), {}, false, false, ""},
      {clickEntry("Sub folder", 2), clickButton([](Gui::FileChooser& c) { return c.getUpButton(); }),
       clickEntry("Sub folder", 2), clickEntry("inner.cube"),
       clickButton([](Gui::FileChooser& c) { return c.getOkButton(); })});
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/Sub folder/inner.cube"});
}

TEST_F(FileChooserTest, CancellingAndEscapeReturnNothing) {
  EXPECT_TRUE(runChooser({false, mTree.root(), {}, false, false, ""}, {clickEntry("notes.txt"), keys({"Escape"})}).empty());
  EXPECT_TRUE(runChooser({true, mTree.root(), {"cube"}, false, false, "new"},
                         {clickButton([](Gui::FileChooser& c) { return c.getCancelButton(); })})
                  .empty());
}

TEST_F(FileChooserTest, PickingAFolderAndAMissingFolderOpeningHome) {
  std::string opened;
  std::string proposed;
  // The missing folder makes the chooser open in HOME, so the look moves it to the tree by hand.
  // The result is the clicked folder; the proposed name plays no part in it.
  const auto result = runChooser({false, mTree.root() + "/missing", {"cube"}, false, true, "proposed"},
                                 {inspect([&](Gui::FileChooser& chooser) {
                                    opened = chooser.getFolder();
                                    proposed = chooser.getNameField()->getText();
                                    chooser.openFolder(mTree.root());
                                  }),
                                  clickEntry("Ünïcode ß"), keys({"Return"})});
  EXPECT_EQ(opened, std::getenv("HOME"));
  EXPECT_EQ(proposed, "proposed");
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/Ünïcode ß"});
  ASSERT_TRUE(listedByPython(mTree.listdir(), "Ünïcode ß"));
  // Nothing chosen: the folder shown.
  EXPECT_EQ(runChooser({false, mTree.root() + "/Sub folder", {}, false, true, ""}, {keys({"Return"})}),
            std::vector<std::string>{mTree.root() + "/Sub folder"});
}

TEST_F(FileChooserTest, SavingAddsTheTypesExtensionAndAsksBeforeReplacing) {
  std::string shownName;
  // The typed text replaces the proposed name instead of being added to it, and the name gets the
  // first extension of the list, "cube".
  auto result = runChooser({true, mTree.root(), {"cube", "3dl"}, false, false, "Neuer Grade"},
                           {inspect([&](Gui::FileChooser& chooser) { shownName = chooser.getNameField()->getText(); }),
                            type("Gruener Look"), keys({"Return"})});
  EXPECT_EQ(shownName, "Neuer Grade");
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/Gruener Look.cube"});

  // An existing file: "No" (the default) keeps the chooser open, "Yes" replaces.
  bool askedTwice = false;
  // "look" becomes "look.3dl", which exists. The conditions on the question keep the clicks in
  // order: OK is pressed again only once the question has been hidden by the "No", and "Yes" only
  // once it is visible again.
  result = runChooser({true, mTree.root(), {"3dl"}, false, false, ""},
                      {type("look"), keys({"Return"}),
                       clickButton([](Gui::FileChooser& c) -> Gui::Object* {
                         return c.getQuestion() ? c.getQuestion()->getSecondButton() : nullptr;
                       }),
                       inspect([&](Gui::FileChooser& chooser) { askedTwice = !chooser.isFinished(); }),
                       clickButton([](Gui::FileChooser& c) -> Gui::Object* {
                         return c.getQuestion() && !c.getQuestion()->isVisible() ? c.getOkButton() : nullptr;
                       }),
                       clickButton([](Gui::FileChooser& c) -> Gui::Object* {
                         return c.getQuestion() && c.getQuestion()->isVisible() ? c.getQuestion()->getFirstButton()
                                                                                : nullptr;
                       })});
  EXPECT_TRUE(askedTwice);
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/look.3dl"});
}

TEST_F(FileChooserTest, BasketsCollectUntilClosed) {
  std::vector<std::string> labels;
  auto label = [&labels](Gui::FileChooser& chooser) { labels.push_back(chooser.getAddButton()->getText()); };
  // The button's text follows the selection: nothing, a file, then a folder. Add is pressed only
  // with the folder selected, so the file that was merely clicked is not in the result.
  auto result = runChooser(
      {false, mTree.root(), {}, true, false, ""},
      {inspect(label), clickEntry("look.3dl"), onceSelected("look.3dl", label), clickEntry("Sub folder"),
       onceSelected("Sub folder", label), clickButton([](Gui::FileChooser& c) { return c.getAddButton(); }),
       clickButton([](Gui::FileChooser& c) { return c.getCloseButton(); })});
  EXPECT_EQ(labels, (std::vector<std::string>{"Add current folder", "Add file", "Add folder"}));
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/Sub folder"});

  // The files basket: each press replaces the collection; a folder opens.
  std::string okLabel;
  // Return collects without closing, so only the close button ends the run. The second file
  // displaces notes.txt, and selecting a folder turns the OK button's text into "Open".
  result = runChooser({false, mTree.root(), {}, true, true, ""},
                      {clickEntry("notes.txt"), keys({"Return"}), clickEntry(GuiTest::FolderTree::lineFeedName()),
                       keys({"Return"}), clickEntry("Sub folder"),
                       onceSelected("Sub folder",
                                    [&](Gui::FileChooser& chooser) { okLabel = chooser.getOkButton()->getText(); }),
                       clickButton([](Gui::FileChooser& c) { return c.getCloseButton(); })});
  EXPECT_EQ(okLabel, "Open");
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/" + GuiTest::FolderTree::lineFeedName()});
}

TEST_F(FileChooserTest, AFolderThatCannotBeReadLeavesTheChooserUsable) {
  std::string error;
  // Starts at 1 so that the expected 0 can only come from the look itself.
  size_t entries = 1;
  const auto result = runChooser({false, mTree.root(), {}, false, false, ""},
                                 {inspect([&](Gui::FileChooser& chooser) {
                                    const std::string gone = mTree.root() + "/folder9";
                                    // The chooser is already in the folder when it is removed, so
                                    // the second call has to fail on reading it. The up button
                                    // must still lead back to the tree.
                                    chooser.openFolder(gone);
                                    rmdir(gone.c_str());
                                    chooser.openFolder(gone);
                                    error = chooser.getError();
                                    entries = static_cast<size_t>(chooser.getList()->getItemCount());
                                  }),
                                  clickButton([](Gui::FileChooser& c) { return c.getUpButton(); }),
                                  clickEntry("notes.txt"), keys({"Return"})});
  EXPECT_NE(error.find("Cannot read the folder"), std::string::npos) << error;
  EXPECT_EQ(entries, 0u);
  EXPECT_EQ(result, std::vector<std::string>{mTree.root() + "/notes.txt"});
}

TEST_F(FileChooserTest, AQuitCancelsTheChooserAndASecondRequestMeanwhileGetsNothing) {
  std::vector<std::string> nested = {"unset"};
  // Posted before the dialog starts, so it runs inside that dialog's loop. The nested call must
  // return at once, or the quit after it would never be requested.
  mWindow->postToGuiThread([&] {
    nested = mWindow->showFileDialog("", false, mTree.root(), {}, false, false, "");
    mApplication->requestQuit();
  });
  const auto result = mWindow->showFileDialog("", false, mTree.root(), {}, false, false, "");
  EXPECT_TRUE(result.empty());
  EXPECT_TRUE(nested.empty());
  EXPECT_FALSE(mWindow->hasGrab());
}

TEST_F(FileChooserTest, TheFileLocatorBrowsesAndCommits) {
  Gui::FileLocator locator(mWindow.get());
  locator.setPosition(20, 20, true);
  locator.resize(400, locator.getPreferredHeight());
  locator.setFilters({"cube"});
  // Set before the slot is connected, so that the starting path is not among the recorded changes.
  locator.setPath(mTree.root() + "/look.3dl", "");
  std::vector<std::string> changes;
  locator.mPathChanged.connect([&changes](Gui::Control&, std::string path) { changes.push_back(path); });
  // Worked out here on the GUI thread, because the player thread must not read widgets.
  const Command browse = clickAt(centreOf(*locator.getButton()));
  const std::string chosen = mTree.root() + "/" + GuiTest::FolderTree::invalidUtf8Name();
  // The chooser opens only through the browse click, which is why play runs that command first.
  // The trigger merely pumps events until the path arrives, for at most 30 seconds.
  play([&] { pumpUntil([&] { return locator.getPath() == chosen; }, std::chrono::seconds(30)); }, browse,
       {clickEntry(GuiTest::FolderTree::invalidUtf8Name()), keys({"Return"})});
  EXPECT_EQ(locator.getPath(), chosen);
  EXPECT_EQ(changes, std::vector<std::string>{chosen});
  EXPECT_EQ(locator.getTextField()->getText(), chosen);
}

}  // namespace
