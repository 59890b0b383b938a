/*
 * Keeps planned faults that Take hands out to requests matching a function and code; an atomic
 * copy of the list size lets Take skip the lock while nothing is planned.
 */
#include "fault.h"

namespace qmcsim {

void FaultPlan::Add(const Fault &f) {
  // A count of 0 is never stored; a negative count never runs out.
  if (f.count == 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  faults_.push_back(f);
  count_.store(faults_.size());
}

void FaultPlan::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  faults_.clear();
  count_.store(0);
}

size_t FaultPlan::Pending() const {
  std::lock_guard<std::mutex> lock(mu_);
  return faults_.size();
}

uint64_t FaultPlan::Applied() const {
  std::lock_guard<std::mutex> lock(mu_);
  return applied_;
}

std::optional<Fault> FaultPlan::Take(uint8_t function, int code) {
  if (count_.load() == 0) return std::nullopt;  // the usual case: no lock
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // A negative function or code matches any value.
    if (it->function >= 0 && it->function != function) continue;
    if (it->code >= 0 && it->code != code) continue;
    Fault f = *it;
    ++applied_;
    // Returning right after the erase keeps the spent iterator unused.
    if (it->count > 0 && --it->count == 0) faults_.erase(it);
    count_.store(faults_.size());
    return f;
  }
  return std::nullopt;
}

}  // namespace qmcsim
