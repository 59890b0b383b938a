#include "inplacedatetime.h"

#include "gridcelldatetime.h"
#include "inplaceedit.h"
#include "wxgriddc.h"

namespace {

template <class Picker>
long PickerStyle();
template <>
long PickerStyle<wxDatePickerCtrl>() { return wxDP_DEFAULT | wxDP_SHOWCENTURY; }
template <>
long PickerStyle<wxTimePickerCtrl>() { return wxTP_DEFAULT; }

// Focus events come from the picker's parts (its field, its buttons).
void BindTree(wxWindow* window, const std::function<void(wxFocusEvent&)>& handler) {
  window->Bind(wxEVT_KILL_FOCUS, handler);
  for (wxWindow* child : window->GetChildren()) BindTree(child, handler);
}

void FitTree(wxWindow* window) {
  FitEditorToRow(window);
  for (wxWindow* child : window->GetChildren()) FitTree(child);
}

}  // namespace

template <class Picker>
CInPlaceDateTime<Picker>::CInPlaceDateTime(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request)
    : m_grid(grid),
      m_dwStyle(request.style),  // DTS_TIMEFORMAT holds the up-down bit already
      m_tmStart(request.time),
      m_strInitText(request.text),
      m_nEditRow(request.row),
      m_nEditCol(request.col) {
  const wxRect cell(request.rect.left, request.rect.top, request.rect.Width() + 1, request.rect.Height() + 1);
  const wxDateTime start(static_cast<time_t>(request.time));
  if (!Picker::Create(parent, static_cast<wxWindowID>(request.id), start.IsValid() ? start : wxDateTime::Now(),
                      cell.GetPosition(), cell.GetSize(), PickerStyle<Picker>() | wxBORDER_SIMPLE))
    return;
  m_bCreated = true;
  if (const LOGFONT* font = grid.GetDefaultCell(false, false)->GetFont()) this->SetFont(ToWxFont(*font));
  FitTree(this);
  this->SetSize(cell);
  this->Bind(wxEVT_CHAR_HOOK, &CInPlaceDateTime::OnCharHook, this);
  BindTree(this, [this](wxFocusEvent& event) { OnKillFocus(event); });
  this->SetFocus();
}

template <>
int64_t CInPlaceDateTime<wxDatePickerCtrl>::PickedTime() const {
  const wxDateTime v = GetValue();
  if (!v.IsValid()) return m_tmStart;
  return WithLocalDate(m_tmStart, v.GetYear(), static_cast<int>(v.GetMonth()) + 1, v.GetDay());
}

template <>
int64_t CInPlaceDateTime<wxTimePickerCtrl>::PickedTime() const {
  const wxDateTime v = GetValue();
  if (!v.IsValid()) return m_tmStart;
  return WithLocalTimeOfDay(m_tmStart, v.GetHour(), v.GetMinute(), v.GetSecond());
}

// Plain arrows move between and change the fields; with Ctrl they leave.
template <class Picker>
void CInPlaceDateTime<Picker>::OnCharHook(wxKeyEvent& event) {
  if (event.AltDown()) return;
  const unsigned key = EditorEndingKey(event, false);
  if (!key) {
    event.Skip();
    return;
  }
  EndByKey(key, GridKeyMods(event));
}

template <class Picker>
void CInPlaceDateTime<Picker>::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (m_bDone) return;
  this->CallAfter([this] {
    if (m_bDone) return;
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
      if (w == this) return;
    EndEdit();
  });
}

template <class Picker>
void CInPlaceDateTime<Picker>::EndByKey(unsigned key, unsigned mods) {
  if (m_bDone) return;
  m_nExitChar = key;
  if (this->GetParent()) this->GetParent()->SetFocus();
  Report(mods);
}

template <class Picker>
void CInPlaceDateTime<Picker>::Report(unsigned mods) {
  if (m_bDone) return;
  m_bDone = true;
  if (m_nExitChar == VK_ESCAPE) {
    ReportEditEnd(m_grid, this, m_nEditRow, m_nEditCol, m_strInitText, m_nExitChar, mods);
    return;
  }
  const int64_t time = PickedTime();
  ReportEditEnd(m_grid, this, m_nEditRow, m_nEditCol, CGridCellDateTime::PickedText(time, m_dwStyle), m_nExitChar,
                mods, [time](CGridCellBase& cell) {
                  if (auto* dated = dynamic_cast<CGridCellDateTime*>(&cell)) dated->TakePickedTime(time);
                });
}

template <class Picker>
void CInPlaceDateTime<Picker>::EndWithoutReport() {
  m_bDone = true;
  this->Hide();
}

template class CInPlaceDateTime<wxDatePickerCtrl>;
template class CInPlaceDateTime<wxTimePickerCtrl>;

void RegisterInPlaceDateTime() {
  static const bool once = (RegisterWxEditor<CInPlaceDate>(GRID_EDITOR_DATE),
                            RegisterWxEditor<CInPlaceTime>(GRID_EDITOR_TIME), true);
  (void)once;
}

namespace {
const bool registered = (RegisterInPlaceDateTime(), true);
}  // namespace
