// The fixture of the grid's input tests: a frame with a grid of 30 x 8
// cells (grid_gui_fixture.h), with the extra cell types' editors
// registered, and the editors open in the grid. Shared by every file of the
// grid_input_test program, which sets up the toolkit once.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "celleditors.h"
#include "grid_gui_fixture.h"
#include "gridcellcombo.h"
#include "inplaceedit.h"
#include "inplacelist.h"

namespace gridtest {

inline testing::Environment* const kWxEnvironment =
    testing::AddGlobalTestEnvironment(new GridToolkit("grid_input_test", [] {
      RegisterNewCellEditors();
      wxInitAllImageHandlers();
    }));

class GridInput : public GridGuiTest {
 protected:
  void SetUp() override { Open("grid", wxSize(700, 460), 30, 8, wxSize(650, 410)); }

  // The open text editor, if any.
  wxTextCtrl* Editor() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* text = dynamic_cast<wxTextCtrl*>(child); text && text->IsShown()) return text;
    return nullptr;
  }
  CInPlaceList* List() const {
    for (wxWindow* child : grid->GetChildren())
      if (auto* list = dynamic_cast<CInPlaceList*>(child); list && list->IsShown()) return list;
    return nullptr;
  }
};

}  // namespace gridtest
