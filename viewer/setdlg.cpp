/*
 * Shows the live layer's settings model in a two-column grid of labels and values and hands the
 * edited values back to it on OK. Non-editable cells are marked read-only, editable cells are
 * white, and cells that have options become drop-list combos. OK reads the value column, lets the
 * model apply it, and keeps the dialog open on the first refused row.
 */
#include "setdlg.h"

#include <algorithm>
#include <array>

#include <wx/button.h>

#include "gridcellcombo.h"
#include "gridctrl.h"
#include "live_texts.h"
#include "message_box.h"
#include "modal_run.h"

namespace {

namespace text = orvanta::live::text;
using orvanta::live::kFirstParamRow;
using orvanta::live::kSettingsValueRows;
using orvanta::live::SettingsCell;
using orvanta::live::SettingsLine;

wxString U8(const char *text) { return wxString::FromUTF8(text); }

// Vertically centred single line, ellipsis at the end.
constexpr uint32_t kCellFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kRowHeight = 25;
constexpr COLORREF kGridBack = 0xDCDCDC;
constexpr COLORREF kWhite = 0xFFFFFF;

wxRect DialogRect(wxWindow *w, int x, int y, int width, int height) {
  return {wxDLG_UNIT(w, wxPoint(x, y)), wxDLG_UNIT(w, wxSize(width, height))};
}

}  // namespace

wxBEGIN_EVENT_TABLE(CSetDlg, wxDialog)
  EVT_BUTTON(wxID_OK, CSetDlg::OnOK)
  EVT_BUTTON(wxID_CANCEL, CSetDlg::OnCancel)
wxEND_EVENT_TABLE()

CSetDlg::CSetDlg(wxWindow *parent, orvanta::live::SettingsModel &model)
    : wxDialog(parent, IDD_SETTINGS, U8(text::kSettingsCaption)), m_model(model) {
  // The layout is given in dialog units: the column widths follow the
  // client rectangle it makes.
  SetClientSize(wxDLG_UNIT(this, wxSize(234, 313)));
  // The grid is constructed empty and then created at the dialog-unit rectangle, converted to
  // pixels for this dialog.
  m_Grid = new CGridCtrl(0, 0, 0, 0);
  m_Grid->Create(DialogRect(this, 7, 7, 220, 271), this, IDC_GRID);
  const wxRect ok = DialogRect(this, 100, 286, 45, 20);
  const wxRect cancel = DialogRect(this, 168, 286, 45, 20);
  auto *okButton = new wxButton(this, wxID_OK, U8("确定"), ok.GetPosition(), ok.GetSize());
  okButton->SetDefault();
  new wxButton(this, wxID_CANCEL, U8("取消"), cancel.GetPosition(), cancel.GetSize());
  FillGrid();
}

void CSetDlg::FillGrid() {
  const std::vector<SettingsLine> &lines = m_model.Lines();
  m_Grid->SetEditable(true);
  m_Grid->SetDefaultCellBackColour(kGridBack);
  m_Grid->SetRowCount(static_cast<int>(lines.size()));
  m_Grid->SetColumnCount(2);
  // Both columns share the client width minus 50, halved, with a minimum of 100: a client width of
  // 351 gives 150 each, and one of 200 gives 100.
  const int width = std::max(100, (GetClientSize().GetWidth() - 50) / 2);
  for (int c = 0; c < 2; ++c) {
    m_Grid->SetColumnWidth(c, width);
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
      // Parameter rows after the first keep the grid's default height.
      if (r <= kFirstParamRow) m_Grid->SetRowHeight(r, kRowHeight);
      const SettingsCell &cell = c == 0 ? lines[static_cast<size_t>(r)].label : lines[static_cast<size_t>(r)].value;
      CELL_INFO item;
      item.row = r;
      item.col = c;
      item.mask = CELL_INFO_TEXT | CELL_INFO_FORMAT;
      item.format = kCellFormat;
      item.text = cell.text;
      // The read-only bit is added to the cell's existing state so that other state bits are kept.
      if (!cell.editable) {
        item.mask |= CELL_INFO_STATE;
        item.state = m_Grid->GetItemState(r, c) | CELL_STATE_READONLY;
      } else {
        item.mask |= CELL_INFO_BACKCOLOUR;
        item.bkColour = kWhite;
        if (!cell.options.empty()) SetComboCell(r, c, cell.options);
      }
      m_Grid->SetItem(&item);
    }
  }
}

void CSetDlg::SetComboCell(int row, int col, const std::vector<std::string> &options) {
  m_Grid->SetCellType(row, col, CGridCellCombo::GetThisClass());
  CGridCellBase *cell = m_Grid->GetCell(row, col);
  // If the cell did not become a combo, it stays a plain cell with its text.
  if (!cell || !cell->IsKindOf(CGridCellCombo::GetThisClass())) return;
  auto *combo = static_cast<CGridCellCombo *>(cell);
  // Selection only: a typed text that is neither option would silently
  // mean "not turned".
  combo->SetStyle(CBS_DROPDOWNLIST);
  combo->SetOptions(options);
  if (!options.empty()) combo->SetText(options.front());
}

// Closing the open edit first makes its text part of what GetItemText returns.
void CSetDlg::OnOK(wxCommandEvent &) {
  m_Grid->StopEditing();  // an edit still open holds the newest text
  std::array<std::string, kSettingsValueRows> texts;
  // Only the value column of the first kSettingsValueRows rows goes to the model.
  for (int r = 0; r < kSettingsValueRows; ++r) texts[static_cast<size_t>(r)] = m_Grid->GetItemText(r, 1);
  // A result of zero or more is the index of the refused row; a negative result means every value
  // was accepted.
  const int refused = m_model.Apply(texts);
  if (refused >= 0) {
    orvanta::ShowMessage(U8(orvanta::live::SettingsRefusal(refused)));
    // The refused cell alone selected as well: a paste goes to the selection.
    m_Grid->SetSelectionArea(refused, 1, refused, 1, true);
    m_Grid->SetFocusCell(refused, 1);
    m_Grid->SetFocus();
    return;
  }
  orvanta::FinishDialog(*this, wxID_OK);
}

void CSetDlg::OnCancel(wxCommandEvent &) { orvanta::FinishDialog(*this, wxID_CANCEL); }
