/*
 * Keeps the press's capture and auto-scroll timer in step with the host window. Each call does
 * nothing toward the host when there is none, and the capture is taken and released at most once,
 * tracked by m_bCaptured. The timer id is stored only when the host reports the timer started, so
 * IsAutoScrolling is true only while a started timer has not been stopped.
 */
#include "gridpress.h"

void CGridPress::SetMode(int mode, int cursor) {
  m_nMode = mode;
  if (IGridHost* host = m_Binding.Host()) host->SetPointerCursor(cursor);
}

void CGridPress::Capture() {
  IGridHost* host = m_Binding.Host();
  if (m_bCaptured || !host) return;
  host->CapturePointer();
  m_bCaptured = true;
}

void CGridPress::ReleaseCapture() {
  if (!m_bCaptured) return;
  m_bCaptured = false;
  if (IGridHost* host = m_Binding.Host()) host->ReleasePointer();
}

void CGridPress::StartAutoScroll(int milliseconds) {
  // Stopping first means a second start replaces the running timer instead of leaving one behind.
  StopAutoScroll();
  IGridHost* host = m_Binding.Host();
  if (host && host->StartTimer(GRID_AUTOSCROLL_TIMER, milliseconds)) m_nAutoScrollTimer = GRID_AUTOSCROLL_TIMER;
}

void CGridPress::StopAutoScroll() {
  IGridHost* host = m_Binding.Host();
  if (m_nAutoScrollTimer && host) host->StopTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
}

// Only the held flag, the capture and the timer end here; the mode and the pressed cell stay as
// they are for the drag to use.
void CGridPress::HandOverToDrag() {
  m_bButtonHeld = false;
  ReleaseCapture();
  StopAutoScroll();
}
