// The system clipboard of a grid on wxWidgets, holding UTF-8 text.
//
// Writing goes through the toolkit's clipboard. Reading does not: the
// toolkit's read (wxClipboard::GetData) waits for the owner's answer only
// until the next selection notice of the process, and a notice that the
// process lost a selection (another program copied something, a clipboard
// manager took over what this one copied) ends that wait too. The read then
// reports an empty text, and the owner's answer, when it comes, is written
// into the data object the caller has since let go. Here each read is a
// request of its own to GTK, whose state stays alive until its answer, or
// GTK's time-out, has come: nothing but that answer ends the wait, and an
// answer that comes after the wait was given up lands in a live request.
//
// The wait runs on the window's thread, as a paste must finish before the
// call that asked for it returns. It lets only the toolkit's clipboard
// traffic through (no input, no events of other threads, so no window
// goes away under it) and sleeps on the display's connection in between.
#pragma once

#include <string>

#include "gridctrl.h"

class CWxGridClipboard : public IGridClipboard {
 public:
  bool PutText(const std::string& text) override;
  // False when the clipboard holds no text or its owner did not answer.
  bool GetText(std::string* text) override;
  bool HasText() override;

  // How long a read waits for the owner's answer before it gives up.
  static constexpr int kAnswerWaitMs = 10000;
};
