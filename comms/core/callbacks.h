// Callback channels on a local link: the requests that set them up, name
// the commands that raise them and take them down (160 to 163), and the
// register read that goes to the local device instead of the controller.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum CallbackRequest : uint16_t {
  kReqCallbackSetup = 160,
  kReqCallbackAdd = 161,
  kReqCallbackDone = 162,
  kReqCallbackClose = 163,
};

constexpr uint32_t kCallbackNameField = 32;

// Each: 20034 on a link that is not a local one.
int32_t Cb_Setup(ConnRecord &rec, int32_t channels);
// A name of 32 characters or more: 20002.
int32_t Cb_AddCommand(ConnRecord &rec, const char *name, int16_t first, int16_t second, int16_t third);
int32_t Cb_InitDown(ConnRecord &rec);
int32_t Cb_Close(ConnRecord &rec);

// `count` elements of the named area from the local device (the width as
// RegArea_Parse settles it); 20030 above 2048 bytes.
int32_t Local_ReadArea(ConnRecord &rec, const char *area, uint16_t width, uint32_t first, uint32_t count,
                       void *dest);

}  // namespace quelvo
