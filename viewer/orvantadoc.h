// The document: it stores nothing (all robot state is process-wide).
#pragma once

#include <wx/docview.h>

class COrvantaDoc : public wxDocument {
 public:
  bool OnNewDocument() override { return wxDocument::OnNewDocument(); }

 private:
  wxDECLARE_DYNAMIC_CLASS(COrvantaDoc);
};
