#pragma once

#include <string>

namespace sefra {

// Base of the results nodes hand on as tables; renders as separated text
// and as HTML. The base renders nothing.
class ValueDataBase {
 public:
  virtual ~ValueDataBase();
  virtual std::string typeName() const;
  virtual std::string title() const;
  virtual std::string toText(const std::string& separator) const;
  virtual std::string toHtml() const;
};

}  // namespace sefra
