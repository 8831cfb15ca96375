/*
 * Gives the table base class empty text for its title and both renderings, so a derived class
 * overrides only what it shows.
 */
#include "gpunodes/ValueDataBase.h"

namespace sefra {

ValueDataBase::~ValueDataBase() = default;

std::string ValueDataBase::typeName() const { return "ValueDataBase"; }

std::string ValueDataBase::title() const { return std::string(); }

std::string ValueDataBase::toText(const std::string&) const { return std::string(); }

std::string ValueDataBase::toHtml() const { return std::string(); }

}  // namespace sefra
