#include "popupwindows.h"

#include <dlfcn.h>

#include <wx/display.h>
#include <wx/window.h>

// The calls are looked up at run time: the toolkit is loaded by wx, its
// headers are not needed for them.
bool LetPointerThrough(wxWindow* window) {
  using RegionNewFn = void* (*)();
  using RegionFreeFn = void (*)(void*);
  using ShapeFn = void (*)(void*, void*);
  static auto make = reinterpret_cast<RegionNewFn>(dlsym(RTLD_DEFAULT, "cairo_region_create"));
  static auto destroy = reinterpret_cast<RegionFreeFn>(dlsym(RTLD_DEFAULT, "cairo_region_destroy"));
  static auto shape = reinterpret_cast<ShapeFn>(dlsym(RTLD_DEFAULT, "gtk_widget_input_shape_combine_region"));
  if (!make || !destroy || !shape || !window->GetHandle()) return false;
  void* empty = make();
  shape(window->GetHandle(), empty);  // the widget keeps a copy
  destroy(empty);
  return true;
}

void PlacePopup(wxWindow* popup, const wxRect& place) {
  popup->SetSize(place);
  static auto resize = reinterpret_cast<void (*)(void*, int, int)>(dlsym(RTLD_DEFAULT, "gtk_window_resize"));
  if (resize && popup->GetHandle()) resize(popup->GetHandle(), place.width, place.height);
}

wxRect ScreenAreaAt(const wxPoint& at, wxWindow* window) {
  int index = wxDisplay::GetFromPoint(at);
  if (index == wxNOT_FOUND) index = wxDisplay::GetFromWindow(window);
  if (index == wxNOT_FOUND) return wxRect();
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}
