// CInPlaceEdit: the text editor laid over a cell. It reports its end once,
// straight to the grid, and then deletes itself. It edits only a value its
// toolkit field holds whole (TextFieldHolds); others are declined.
#pragma once

#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "editorfieldguard.h"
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
  void OnTextChanged(wxCommandEvent& event);
  int WantedWidth() const;
  void OnKillFocus(wxFocusEvent& event);
  void EndByKey(unsigned key, unsigned mods);
  void PutStartTextBack();
  void Report(unsigned mods);

  CGridCore& m_Grid;
  bool m_bCreated = false;
  int m_nEditRow;
  int m_nEditColumn;
  std::string m_strStartText;
  // The user has changed the field: until then the report is the start
  // text itself, never the field's text read back.
  bool m_bChanged = false;
  unsigned m_nEndKey = 0;
  bool m_bArrowKeysEndEdit;
  wxRect m_rcEditor;
  bool m_bDone = false;
  std::unique_ptr<CEditorFieldGuard> m_pGuard;
};

// Registers the text editor's creator (once), which declines a value the
// field cannot hold whole before any window is made.
void RegisterInPlaceEdit();

// An editor of class Editor (a wx window and an IGridEditor, made from the
// grid, its window and the request, with IsOk()) over the grid's window;
// null when none could be made.
template <class Editor>
IGridEditor* MakeWxEditor(CGridCore& grid, const GridEditorRequest& request) {
  auto* parent = static_cast<wxWindow*>(grid.GetHost() ? grid.GetHost()->NativeWindow() : nullptr);
  if (!parent) return nullptr;
  auto* editor = new Editor(grid, parent, request);
  if (!editor->IsOk()) {
    delete editor;
    return nullptr;
  }
  return editor;
}

// Registers MakeWxEditor<Editor> as the creator of editors for kind.
template <class Editor>
void RegisterWxEditor(int kind) {
  RegisterGridEditor(kind, &MakeWxEditor<Editor>);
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
// The keyboard is with window (or a child of it) within its top-level
// window, whether or not that window has the keyboard now: where it goes
// when the user comes back to the window.
bool IsWindowFocusIn(const wxWindow* window);

// Gives window the keyboard within its top-level window. Where that window
// is not the active one, it is not brought back (the toolkit's own focus
// call would raise it and take the keyboard from the window the user went
// to): window is where the keys go once the user comes back.
void FocusWithinWindow(wxWindow* window);

// MK_SHIFT and MK_CONTROL of a key event. AltGr (Ctrl and Alt held
// together) is no Ctrl: a Ctrl command is a key with Ctrl and without Alt.
unsigned GridKeyMods(const wxKeyEvent& event);
// A key held with Alt (not AltGr) or the Super key: the window's own (a
// dialog's mnemonics, the desktop's commands), never text or a command of
// the grid's or an editor's.
bool IsSystemKey(const wxKeyEvent& event);
// The printable character a key press types as the layout makes it
// (AltGr's level too), or 0: a key that types none, or one held with Ctrl
// (without Alt), Alt or the Super key.
unsigned GridTypedChar(const wxKeyEvent& keyDown);

// Lets a toolkit text field be as low as a grid row: no theme padding or
// minimum height. Does nothing where the toolkit cannot be asked.
void FitEditorToRow(wxWindow* window);

// Whether a toolkit text field holds text whole, byte for byte, and keeps
// answering its keys quickly: at most kFieldMostBytes of well-formed
// UTF-8 without a NUL. An edit of a text the field cannot hold would
// write back only the part it held, dropping what the user never touched,
// so such an edit is declined. The field keeps every character of
// well-formed UTF-8 as it is set, line breaks, tabs and other control
// characters included. It stops at a NUL byte (and at 65,534 bytes);
// other bytes that are no UTF-8 come out empty, an encoded surrogate is
// stored as bytes its text must not hold, and a code point past U+10FFFF
// fails the toolkit's text conversion.
bool TextFieldHolds(const std::string& text);

// Tells the user that the cell's text cannot be edited in place, and why;
// the cell is left as it is.
void DeclineEdit(CGridCore& grid, const std::string& text);

// The virtual key of a wx key code: the keys that are no characters, and
// the letters (for Ctrl+C and the like); 0 for every other key, printable
// ones included, which are text and come as characters.
unsigned GridVirtualKey(int wxKey);
// Types ch into a text field the way a first or forwarded character acts:
// Backspace deletes the character before the caret.
void TypeIntoField(wxTextEntry& field, unsigned ch);
