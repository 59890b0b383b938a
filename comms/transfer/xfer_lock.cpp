#include "base/errors.h"
#include "link/conn_table.h"
#include "transfer/xfer.h"

namespace quelvo {

XferLock::XferLock(ConnRecord &rec) : rec_(rec) {
  const std::thread::id me = std::this_thread::get_id();
  if (rec.transfer_holder.load() == me) return;  // a routine inside this thread's own job
  // A transfer may hold it for minutes: a close shuts it, which turns this
  // wait away at once.
  if (!rec.transfer_lock.AcquireUnlessShut()) {
    rc_ = err::kHandle;
    return;
  }
  if (!Conn_IsOpen(rec)) {
    rec.transfer_lock.Release();
    rc_ = err::kHandle;
    return;
  }
  rec.transfer_holder.store(me);
  taken_ = true;
}

XferLock::~XferLock() {
  if (!taken_) return;
  rec_.transfer_holder.store(std::thread::id());
  rec_.transfer_lock.Release();
}

}  // namespace quelvo
