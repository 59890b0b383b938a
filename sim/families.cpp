/*
 * Routes each request through the I/O, task, display and batch families in that order, and the
 * first that answers wins; codes none of them take fall through to the maintenance handler here.
 * The maintenance counters and MAC address sit under a mutex of their own, apart from each part's
 * own state.
 */
#include "families.h"

#include <cctype>

#include "request_args.h"

namespace qmcsim {

std::optional<CommandReply> Families::Serve(const CommandRequest &req) {
  // Any reply, a refusal included, ends the search, so a code claimed by two families goes to the
  // earlier one.
  if (auto r = io_.Serve(req)) return r;
  if (auto r = tasks_.Serve(req)) return r;
  if (auto r = display_.Serve(req)) return r;
  if (auto r = batch_.Serve(req)) return r;
  return ServeMaintenance(req);
}

std::optional<CommandReply> Families::ServeMaintenance(const CommandRequest &req) {
  const Args a(req.args);
  switch (req.code) {
    case 203: {
      if (a.PacketLength() != 10) return Refuse(kStatusParamRange);
      // The file names are wiped before mu_ is taken, so mu_ is never held while a part's state is
      // changed.
      for (int f = 0; f < TaskState::kFiles; ++f) tasks_.SetFile(f, "");
      std::lock_guard<std::mutex> lock(mu_);
      ++maintenance_.formats;
      maintenance_.format_argument = a.I32(6);
      return Done();
    }
    case 204: {
      io_.Reset();
      tasks_.Reset();
      display_.Reset();
      batch_.Reset();
      std::lock_guard<std::mutex> lock(mu_);
      ++maintenance_.restarts;
      return Done();
    }
    case 206: {
      std::string mac;
      // Anything but exactly 12 hex characters is refused and leaves the stored address unchanged.
      if (!a.Text(6, &mac) || mac.size() != 12) return Refuse(kStatusParamRange);
      for (char ch : mac)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return Refuse(kStatusParamRange);
      std::lock_guard<std::mutex> lock(mu_);
      maintenance_.mac = mac;
      return Done();
    }
    case 207: {
      std::lock_guard<std::mutex> lock(mu_);
      CommandReply r;
      r.data.assign(maintenance_.mac.begin(), maintenance_.mac.end());
      r.data.push_back(0);
      return r;
    }
    case 223: {
      std::lock_guard<std::mutex> lock(mu_);
      ++maintenance_.log_clears;
      return Done();
    }
    case 227: {
      if (a.PacketLength() != 10) return Refuse(kStatusParamRange);
      // Unlike restart, defaults put back only the I/O part.
      io_.Reset();
      std::lock_guard<std::mutex> lock(mu_);
      ++maintenance_.defaults;
      maintenance_.default_argument = a.I32(6);
      return Done();
    }
    default: return std::nullopt;
  }
}

Maintenance Families::maintenance() const {
  std::lock_guard<std::mutex> lock(mu_);
  return maintenance_;
}

}  // namespace qmcsim
