// CInPlaceEdit: the text editor laid over a cell. It reports its end once,
// straight to the grid, and then deletes itself.
#pragma once

#include <wx/textctrl.h>

#include <string>

#include "gridcore.h"

class CInPlaceEdit : public wxTextCtrl, public IGridEditor {
 public:
  // Creates the window over the request's cell; check IsOk().
  CInPlaceEdit(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  void SendChar(unsigned ch) override;
  void EndEdit() override;
  void CancelEdit() override;
  void EndWithoutReport() override;
  bool IsTextField() const override { return true; }

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnTextChanged(wxCommandEvent& event);
  bool Refuses(unsigned ch) const;
  void OnKillFocus(wxFocusEvent& event);
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);

  CGridCore& m_Grid;
  bool m_bCreated = false;
  int m_nEditRow;
  int m_nEditColumn;
  std::string m_strStartText;
  unsigned m_nEndKey = 0;
  bool m_bArrowKeysEndEdit;
  bool m_bDigitsOnly;
  wxRect m_rcEditor;
  bool m_bDone = false;
};

// Registers the text editor's creator (once).
void RegisterInPlaceEdit();

// Registers a creator of editors of class Editor (a wx window and an
// IGridEditor, made from the grid, its window and the request, with
// IsOk()) for kind.
template <class Editor>
void RegisterWxEditor(int kind) {
  RegisterGridEditor(kind, [](CGridCore& grid, const GridEditorRequest& request) -> IGridEditor* {
    auto* parent = static_cast<wxWindow*>(grid.GetHost() ? grid.GetHost()->NativeWindow() : nullptr);
    if (!parent) return nullptr;
    auto* editor = new Editor(grid, parent, request);
    if (!editor->IsOk()) {
      delete editor;
      return nullptr;
    }
    return editor;
  });
}

// An editor's one report: the end-of-edit record to the grid, straight,
// with the modifiers held when it ended; then the editor hides and is
// destroyed once the grid is done with it.
// apply: what else the editor picked, for the cell once its text is taken.
void ReportEditEnd(CGridCore& grid, wxWindow* editor, int row, int col, const std::string& text, unsigned key,
                   unsigned mods, const CGridCore::GridEditApply& apply = {});

// The key that ends an in-place edit, or 0: Escape, Return and Tab; Page
// Up, Page Down and the arrows with Ctrl, or also without it when
// arrowsEnd.
unsigned EditorEndingKey(const wxKeyEvent& event, bool arrowsEnd);

// The keyboard focus is in window or in one of its children (a combo's
// field, its dropped list).
bool HoldsFocus(const wxWindow* window);

// MK_SHIFT and MK_CONTROL of a key event.
unsigned GridKeyMods(const wxKeyEvent& event);

// Lets a toolkit text field be as low as a grid row: no theme padding or
// minimum height. Does nothing where the toolkit cannot be asked.
void FitEditorToRow(wxWindow* window);

// The virtual key of a wx key code (0 for keys the grid has no use for).
unsigned GridVirtualKey(int wxKey);
// Types ch into a text field the way a first or forwarded character acts:
// Backspace deletes the character before the caret.
void TypeIntoField(wxTextEntry& field, unsigned ch);
