// The local real-time controller's manager endpoint: a Unix-domain stream
// socket that takes a command and answers with a number.
//
// Location: $QUELVO_KINERT_SOCKET, else $XDG_RUNTIME_DIR/quelvo/kinert.sock,
// else /run/quelvo/kinert.sock (the variables are ignored in set-user-ID
// programs). Request: the command, a little-endian i32 (the window message's
// second parameter was always 0 and is not sent); answer: one little-endian
// i32. Only a manager run by the same user or by root is believed.
#pragma once
#include <cstdint>
#include <string>

namespace quelvo {

constexpr uint32_t kLocalManagerTimeoutMs = 5000;

std::string LocalManager_Path();
// 0 and the answer, or 20033 when no manager answers in time.
int32_t LocalManager_Ask(int32_t command, int32_t *answer, uint32_t timeout_ms = kLocalManagerTimeoutMs);

}  // namespace quelvo
