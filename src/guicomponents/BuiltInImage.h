#pragma once

namespace Gui {
class KovaResource;
class Object;
class Png;
}  // namespace Gui

namespace GuiComponents {

// An image of the built-in resource table of the object's window; null when
// the window has no such table.
Gui::Png* builtInImage(const Gui::Object& object, Gui::Png* Gui::KovaResource::*member);

}  // namespace GuiComponents
