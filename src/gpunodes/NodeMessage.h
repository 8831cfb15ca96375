#pragma once

#include <boost/any.hpp>
#include <string>
#include <utility>

namespace sefra {

// A named value of any type, the way nodes are configured.
using NodeMessage = std::pair<std::string, boost::any>;

}  // namespace sefra
