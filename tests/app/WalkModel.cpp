/*
 * Keeps the expected state of looks, their files and their history, and compares looks by their
 * parameters or pictures. Starting or loading a look goes through settle, which must come before
 * the first savedTo because that indexes the current document. Both record the look under its path
 * in fileLooks, and savedLookOf relies on this for each document that has a file.
 */
#include "WalkModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace AppTest {

namespace WalkModels {

// Compares contents, so equal tables in separate allocations match. If either pointer is null, the
// result is true only when both are.
bool sameTable(const std::shared_ptr<const std::vector<uint16_t>>& a,
               const std::shared_ptr<const std::vector<uint16_t>>& b) {
  if (!a || !b) return a == b;
  return *a == *b;
}

// A look file describes a user LUT (its flag, its design data); a save of
// a look without one forgets what described the last.
bool sameDescription(const LMR::LookSnapshot& a, const LMR::LookSnapshot& b) {
  // With a LUT on one side only this returns true, but sameSnapshot still fails there because
  // sameTable has already told the two apart.
  return !a.userLut || !b.userLut || a.description == b.description;
}

}  // namespace WalkModels

// The target colour space is not compared here; continuesUntitled checks it separately.
bool sameSnapshot(const LMR::LookSnapshot& a, const LMR::LookSnapshot& b) {
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (std::fabs(a.values[i] - b.values[i]) > 1e-9) return false;
  }
  return a.userLutName == b.userLutName && WalkModels::sameTable(a.userLut, b.userLut) &&
         WalkModels::sameDescription(a, b);
}

bool sameLook(const WalkLook& a, const WalkLook& b) { return sameSnapshot(a.snapshot, b.snapshot); }

// Makes the same checks with the same tolerance as sameSnapshot, so the text is empty exactly when
// sameLook is true. A change to one has to be made in the other.
std::string lookDifference(const WalkLook& a, const WalkLook& b) {
  // Indexed by position in the snapshot's values, so the order must match theirs and there must be
  // a name for each value.
  static const char* const kNames[] = {"slope red",
                                       "slope green",
                                       "slope blue",
                                       "offset red",
                                       "offset green",
                                       "offset blue",
                                       "power red",
                                       "power green",
                                       "power blue",
                                       "saturation",
                                       "black gamma",
                                       "gamma",
                                       "knee",
                                       "video saturation",
                                       "red saturation",
                                       "yellow saturation",
                                       "green saturation",
                                       "cyan saturation",
                                       "blue saturation",
                                       "magenta saturation"};
  std::string text;
  for (size_t i = 0; i < a.snapshot.values.size(); ++i) {
    if (std::fabs(a.snapshot.values[i] - b.snapshot.values[i]) > 1e-9) {
      // A slope red of 1.4 against 1.0 reads "slope red 1.400000 instead of 1.000000".
      text += std::string(text.empty() ? "" : ", ") + kNames[i] + " " + std::to_string(a.snapshot.values[i]) +
              " instead of " + std::to_string(b.snapshot.values[i]);
    }
  }
  if (a.snapshot.userLutName != b.snapshot.userLutName) {
    text += std::string(text.empty() ? "" : ", ") + "user LUT name \"" + a.snapshot.userLutName + "\" instead of \"" +
            b.snapshot.userLutName + "\"";
  }
  if (!WalkModels::sameTable(a.snapshot.userLut, b.snapshot.userLut)) {
    // Two LUTs with different tables read "a user LUT instead of one".
    text += std::string(text.empty() ? "" : ", ") + (a.snapshot.userLut ? "a" : "no") + " user LUT instead of " +
            (b.snapshot.userLut ? "one" : "none");
  }
  if (!WalkModels::sameDescription(a.snapshot, b.snapshot)) {
    const LMR::LookDescription& d = a.snapshot.description;
    text += std::string(text.empty() ? "" : ", ") + "look feature " + std::to_string(d.lookFeature) +
            " and design data \"" + (d.design ? *d.design : "") + "\" instead of " +
            std::to_string(b.snapshot.description.lookFeature) + " and \"" +
            (b.snapshot.description.design ? *b.snapshot.description.design : "") + "\"";
  }
  return text;
}

void WalkModel::settle(const WalkLook& current, const std::string& path, Origin origin) {
  look = current;
  saved = current;
  file = path;
  changedOutside.erase(path);
  // An untitled look gets no entry, as all of them would share the empty path; its document's
  // start serves instead.
  if (!path.empty()) fileLooks[path] = current;
  // Decided before a document is added, since the check looks at the current one. When the look
  // continues it, that document keeps its earlier start.
  if (!continuesUntitled(current, path, origin)) {
    documents.push_back({path, current, origin});
    document = documents.size() - 1;
  }
  // Comes last so that the history entry carries the document chosen above.
  remember();
}

// An untitled look taken over by an untitled look alike (for the same
// target) before any change of its own is one look to the user.
bool WalkModel::continuesUntitled(const WalkLook& current, const std::string& path, Origin origin) const {
  // The test for an empty list must precede the indexing of documents.
  if (!path.empty() || origin != Origin::kLook || documents.empty() || !documents[document].file.empty() ||
      documents[document].origin != Origin::kLook) {
    return false;
  }
  // A program started again has a history of its own.
  const auto ofDocument = [&](const Entry& entry) { return entry.document == document; };
  // Without any_of, a document with no history entries would pass, since all_of is true for none.
  // All entries must match, not just the latest: a look changed and then changed back is not
  // continued.
  return std::any_of(history.begin(), history.end(), ofDocument) &&
         std::all_of(history.begin(), history.end(), [&](const Entry& entry) {
           return !ofDocument(entry) || (sameSnapshot(entry.snapshot, current.snapshot) &&
                                         entry.snapshot.targetColorSpace == current.snapshot.targetColorSpace);
         });
}

void WalkModel::savedTo(const std::string& path) {
  // A look saved to a file of the user's is no demo look any more.
  demoLocked = false;
  saved = look;
  file = path;
  changedOutside.erase(path);
  fileLooks[path] = look;
  // An untitled document takes the path itself, which also ends the lock of a demo look. Saving to
  // its own file again changes no document, and another path starts a new one.
  if (documents[document].file.empty()) {
    documents[document].file = path;
  } else if (documents[document].file != path) {
    documents.push_back({path, look});
    document = documents.size() - 1;
  }
}

// Documents with the same file share one saved look, so a save through one changes the answer for
// the others. The reference may dangle once documents grows; at() throws on an unknown index or
// path.
const WalkLook& WalkModel::savedLookOf(size_t index) const {
  const Document& d = documents.at(index);
  return d.file.empty() ? d.start : fileLooks.at(d.file);
}

int pictureDifference(const WalkLook& a, const WalkLook& b) {
  // Pictures of different size get the largest difference 16-bit codes can have; two empty
  // pictures give 0.
  if (a.picture.size() != b.picture.size()) return 65535;
  int largest = 0;
  for (size_t i = 0; i < a.picture.size(); ++i) largest = std::max(largest, std::abs(a.picture[i] - b.picture[i]));
  return largest;
}

}  // namespace AppTest
