#pragma once

#include <functional>
#include <string>

namespace TestSupport {

// A folder of generated fixtures kept under root for as long as the build
// folder lives, so that every test program and every test process of a
// build shares one copy. Its name is a hash of key, which must hold all that
// the contents depend on (generator sources, arguments). On first use make
// fills a private folder beside the final place, which is then renamed there
// whole: a program running beside this one sees either no folder or a
// complete one. A program that asks while another makes the folder waits for
// it (a lock file beside it, "<name>.lock") instead of making its own copy.
// Throws std::runtime_error when make returns false or the folder cannot be
// kept; what make throws passes through, the private folder removed.
std::string generatedFolder(const std::string& root, const std::string& key,
                            const std::function<bool(const std::string& folder)>& make);

}  // namespace TestSupport
