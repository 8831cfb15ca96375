/*
 * Picks one image from the resource table of an object's window, the caller naming it by member
 * pointer.
 */
#include "guicomponents/BuiltInImage.h"

#include "gui/KovaResource.h"
#include "gui/Window.h"

namespace GuiComponents {

Gui::Png* builtInImage(const Gui::Object& object, Gui::Png* Gui::KovaResource::*member) {
  auto* table = dynamic_cast<Gui::KovaResource*>(object.getWindow()->getResource());
  return table ? table->*member : nullptr;
}

}  // namespace GuiComponents
