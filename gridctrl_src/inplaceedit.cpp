#include "inplaceedit.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include "gridctrl.h"
#include "gridutf8.h"
#include "textlayout.h"
#include "wxgriddc.h"

namespace {
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;

}  // namespace

bool IsWindowFocusIn(const wxWindow* window) {
  auto* widget = static_cast<GtkWidget*>(window->GetHandle());
  if (!widget) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
  return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

void FocusWithinWindow(wxWindow* window) {
  auto* widget = static_cast<GtkWidget*>(window->GetHandle());
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  if (!top || !GTK_IS_WINDOW(top) || gtk_window_is_active(GTK_WINDOW(top))) {
    window->SetFocus();
    return;
  }
  gtk_widget_grab_focus(window->GetConnectWidget());
}

bool HoldsFocus(const wxWindow* window) {
  for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
    if (w == window) return true;
  return false;
}

// AltGr comes as Ctrl and Alt held together: it makes characters, and is
// no Ctrl of a command.
unsigned GridKeyMods(const wxKeyEvent& e) {
  const bool ctrl = e.ControlDown() && !e.AltDown();
  return (e.ShiftDown() ? MK_SHIFT : 0) | (ctrl ? MK_CONTROL : 0);
}

// The toolkit reports no Super key with the keys held with it: the state
// of the key event being handled says.
bool IsSystemKey(const wxKeyEvent& e) {
  if (e.AltDown() && !e.ControlDown()) return true;
  GdkEvent* current = gtk_get_current_event();
  if (!current) return false;
  GdkModifierType state = GdkModifierType(0);
  const GdkEventType type = gdk_event_get_event_type(current);
  const bool key = (type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE) && gdk_event_get_state(current, &state);
  if (key) gdk_keymap_add_virtual_modifiers(gdk_keymap_get_for_display(gdk_display_get_default()), &state);
  gdk_event_free(current);
  return key && (state & (GDK_SUPER_MASK | GDK_HYPER_MASK)) != 0;
}

// The toolkit's raw code of a key is its key symbol, which the layout has
// made of the key and the levels held (AltGr's among them).
unsigned GridTypedChar(const wxKeyEvent& keyDown) {
  if ((GridKeyMods(keyDown) & MK_CONTROL) || IsSystemKey(keyDown)) return 0;
  const unsigned ch = gdk_keyval_to_unicode(keyDown.GetRawKeyCode());
  return ch >= ' ' && ch != 127 ? ch : 0;
}

unsigned EditorEndingKey(const wxKeyEvent& event, bool arrowsEnd) {
  const unsigned key = GridVirtualKey(event.GetKeyCode());
  switch (key) {
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_TAB:
      return key;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return arrowsEnd || (GridKeyMods(event) & MK_CONTROL) ? key : 0;
    default:
      return 0;
  }
}

void ReportEditEnd(CGridCore& grid, wxWindow* editor, int row, int col, const std::string& text, unsigned key,
                   unsigned mods, const CGridCore::GridEditApply& apply) {
  CELL_REQUEST request;
  request.hdr.hwndFrom = editor;
  request.hdr.idFrom = editor->GetId();
  request.hdr.code = GRID_EDIT_ENDED;
  request.item.mask = CELL_INFO_TEXT | CELL_INFO_DATA;
  request.item.row = row;
  request.item.col = col;
  request.item.text = text;
  request.item.data = static_cast<intptr_t>(key);
  // An editor that held the keyboard hands it back to its grid: hidden, it
  // would leave the focus with no window, and the keys after the edit
  // would be lost. That holds too where the keyboard is with another
  // window for now (the edit ends because the user went to it): the grid
  // has the keyboard when the user comes back, and the keyboard stays
  // where the user went. A grid out of sight takes nothing.
  wxWindow* owner = editor->GetParent();
  if (owner && owner->IsShownOnScreen() && (HoldsFocus(editor) || IsWindowFocusIn(editor))) FocusWithinWindow(owner);
  if (auto* gridWindow = dynamic_cast<CGridCtrl*>(owner)) gridWindow->HideEditorNote();
  editor->Hide();
  grid.OnEditorClosed(request, mods, apply);
  editor->CallAfter([editor] { editor->Destroy(); });
}

void FitEditorToRow(wxWindow* window) {
  using NewFn = void* (*)();
  using LoadFn = int (*)(void*, const char*, long, void*);
  using ContextFn = void* (*)(void*);
  using AddFn = void (*)(void*, void*, unsigned);
  static auto make = reinterpret_cast<NewFn>(dlsym(RTLD_DEFAULT, "gtk_css_provider_new"));
  static auto load = reinterpret_cast<LoadFn>(dlsym(RTLD_DEFAULT, "gtk_css_provider_load_from_data"));
  static auto context = reinterpret_cast<ContextFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_style_context"));
  static auto add = reinterpret_cast<AddFn>(dlsym(RTLD_DEFAULT, "gtk_style_context_add_provider"));
  if (!make || !load || !context || !add || !window || !window->GetHandle()) return;
  static void* provider = [] {
    void* p = make();
    static const char css[] = "* { min-height: 0; padding: 0 2px; margin: 0; }";
    load(p, css, -1, nullptr);
    return p;
  }();
  // Above the theme, below the user's own settings.
  add(context(window->GetHandle()), provider, 700);
}

void TypeIntoField(wxTextEntry& field, unsigned ch) {
  if (ch == VK_BACK) {
    const long at = field.GetInsertionPoint();
    long from = 0, to = 0;
    field.GetSelection(&from, &to);
    if (from != to)
      field.Remove(from, to);
    else if (at > 0)
      field.Remove(at - 1, at);
    return;
  }
  if (ch < ' ' || ch == 127) return;
  field.WriteText(wxString(wxUniChar(ch)));
}

bool TextFieldHolds(const std::string& text) {
  return text.size() <= kFieldMostBytes && GridIsWellFormedUtf8(text);  // no NUL either
}

void DeclineEdit(CGridCore& grid, const std::string& text) {
  IGridHost* host = grid.GetHost();
  if (!host) return;
  const std::string why = text.size() > kFieldMostBytes
                              ? "it is " + GroupedDigits(text.size()) + " bytes long, and the editor holds at most " +
                                    GroupedDigits(kFieldMostBytes) + " bytes"
                              : "it holds bytes that the editor cannot show as text";
  host->ShowUserMessage("This cell's value cannot be edited in place: " + why +
                        ". The value is left as it is; a value pasted over it replaces it.");
}

CInPlaceEdit::CInPlaceEdit(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_Grid(grid),
      m_nEditRow(request.row),
      m_nEditColumn(request.col),
      m_strStartText(request.text),
      m_bArrowKeysEndEdit(request.startKind != GRID_START_MOUSE),
      m_rcEditor(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1) {
  long style = wxBORDER_SIMPLE;
  if (request.style & ES_RIGHT)
    style |= wxTE_RIGHT;
  else if (request.style & ES_CENTER)
    style |= wxTE_CENTRE;
  if (!Create(parent, static_cast<wxWindowID>(request.id), wxString::FromUTF8(request.text), m_rcEditor.GetPosition(),
              m_rcEditor.GetSize(), style))
    return;
  // The toolkit may still have kept less than it was given: an edit of
  // that part would drop the rest.
  if (GetValue().utf8_string() != m_strStartText) {
    DeclineEdit(grid, m_strStartText);
    return;
  }
  m_bCreated = true;
  FitEditorToRow(this);
  SetSize(m_rcEditor);
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) SetFont(ToWxFont(*font));
  Bind(wxEVT_CHAR_HOOK, &CInPlaceEdit::OnCharHook, this);
  Bind(wxEVT_TEXT, &CInPlaceEdit::OnTextChanged, this);
  Bind(wxEVT_KILL_FOCUS, &CInPlaceEdit::OnKillFocus, this);
  m_pGuard = std::make_unique<CEditorFieldGuard>(grid, this, request.style & ES_NUMBER);
  SetFocus();
  const GridFirstChar first = ClassifyFirstChar(request.ch, request.startKind);
  if (first.selectAll)
    SelectAll();
  else
    SetInsertionPointEnd();
  if (first.typeIt) m_pGuard->Type(request.ch);
}

void CInPlaceEdit::SendChar(unsigned ch) {
  if (!m_bDone) m_pGuard->Type(ch);
}

// Escape, Return and Tab are taken here, before a dialog around the grid
// would close or move the focus. The page keys, Up and Down, where they
// do not end the edit, do nothing: a one-line field has no use for them,
// and the toolkit would move the keyboard to another window with them,
// which would end the edit.
void CInPlaceEdit::OnCharHook(wxKeyEvent& event) {
  if (IsSystemKey(event)) return;  // no menu or dialog mnemonics from inside
  const unsigned key = EditorEndingKey(event, m_bArrowKeysEndEdit);
  if (key == VK_ESCAPE) PutStartTextBack();
  if (key) {
    EndByKey(key, GridKeyMods(event));
    return;
  }
  const unsigned vk = GridVirtualKey(event.GetKeyCode());
  if (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT) return;
  event.Skip();
}

// Widens while typing, up to the grid's edge.
void CInPlaceEdit::OnTextChanged(wxCommandEvent& event) {
  event.Skip();
  if (m_bDone) return;
  m_bChanged = true;
  if (!GetParent()) return;
  const int room = GetParent()->GetClientSize().x - m_rcEditor.x;
  if (room <= m_rcEditor.width) return;  // as wide as it may be
  const int width = WantedWidth();
  if (width <= m_rcEditor.width) return;
  const int right = std::min(m_rcEditor.x + width, GetParent()->GetClientSize().x);
  m_rcEditor.width = std::max(m_rcEditor.width, right - m_rcEditor.x);
  SetSize(m_rcEditor);
}

// The width of the text as shown and two blanks after it.
int CInPlaceEdit::WantedWidth() const {
  std::string holder;
  return GetTextExtent(ToWxText(GridShownText(GetValue().utf8_string(), &holder) + "  ")).x;
}

// Focus events can come late, twice or not at all: only a check is
// scheduled, which ends the edit if the focus is then elsewhere.
void CInPlaceEdit::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (m_bDone) return;
  CallAfter([this] {
    if (m_bDone) return;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == this) return;
    EndEdit();
  });
}

void CInPlaceEdit::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  m_nEndKey = key;
  if (GetParent()) GetParent()->SetFocus();
  Report(mods);
}

void CInPlaceEdit::EndEdit() { Report(0); }

void CInPlaceEdit::CancelEdit() {
  if (m_bDone) return;
  PutStartTextBack();
  m_nEndKey = VK_ESCAPE;
  Report(0);
}

// The field shows the start text again; an unchanged field holds it.
void CInPlaceEdit::PutStartTextBack() {
  if (m_bChanged) ChangeValue(wxString::FromUTF8(m_strStartText));
}

// Escape, or an edit the user never changed, reports the start text as it
// was kept, byte for byte: the field's text read back is what the field
// made of it.
void CInPlaceEdit::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  if (m_pGuard) m_pGuard->Settle();
  const bool unchanged = m_nEndKey == VK_ESCAPE || !m_bChanged;
  ReportEditEnd(m_Grid, this, m_nEditRow, m_nEditColumn, unchanged ? m_strStartText : GetValue().utf8_string(),
                m_nEndKey, mods);
}

// The grid is going away and takes its child windows with it.
void CInPlaceEdit::EndWithoutReport() {
  m_bDone = true;
  Hide();
}

namespace {

// A value the field cannot hold whole is not edited: the user is told,
// and no window is made.
IGridEditor* OpenInPlaceEdit(CGridCore& grid, const GridEditorRequest& request) {
  if (!TextFieldHolds(request.text)) {
    DeclineEdit(grid, request.text);
    return nullptr;
  }
  return MakeWxEditor<CInPlaceEdit>(grid, request);
}

}  // namespace

void RegisterInPlaceEdit() {
  static const bool once = (RegisterGridEditor(GRID_EDITOR_TEXT, &OpenInPlaceEdit), true);
  (void)once;
}
