// Program run control and debugging: run, pause, stop and step requests,
// and the records the controller keeps about its tasks, files, symbols,
// local variables, expansion cards and message text.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum RunDebugRequest : uint16_t {
  kReqResume = 103,
  kReqPause = 104,
  kReqStop = 105,
  kReqStep = 300,
  kReqCancelOnline = 301,
  kReqTaskState = 306,
  kReqFileState = 307,
  kReqStackState = 308,
  kReqSymbolType = 309,
  kReqLocal = 313,
  kReqChildCard = 320,
  kReqMessage = 330,
};

constexpr uint32_t kTaskTextSize = 26;
constexpr uint32_t kStackTextSize = 23;
constexpr uint32_t kSymbolNameMax = 256;  // the name and its zero byte
constexpr uint32_t kChildCardSize = 11;
constexpr uint32_t kMessageRoom = 2048;   // room a further message piece needs

struct TaskStateOut {
  uint8_t *run = nullptr;
  uint8_t *second = nullptr;
  int16_t *line = nullptr;
  int32_t *position = nullptr;
  char *file = nullptr;  // 26 bytes
};

struct ChildCardOut {
  uint32_t id;
  int16_t kind;
  uint8_t bytes[5];
};

struct LocalOut {
  int32_t *value = nullptr;
  int32_t *first = nullptr;
  int32_t *second = nullptr;
  char *name = nullptr;  // room for any reply (2048 bytes)
};

int32_t Run_Step(ConnRecord &rec, uint16_t a1, uint8_t a2, uint8_t a3, int32_t a4, int32_t a5);
int32_t Run_TaskState(ConnRecord &rec, int32_t task, const TaskStateOut &out);
int32_t Run_FileState(ConnRecord &rec, int32_t file, char *name26);
int32_t Run_StackState(ConnRecord &rec, int32_t task, uint16_t level, uint8_t *depth, int32_t *line, char *name23);
int32_t Run_SymbolType(ConnRecord &rec, uint16_t scope, const char *name, int16_t *type, int32_t *value,
                       int32_t *pair2);
int32_t Run_Local(ConnRecord &rec, int32_t a, uint16_t b, uint16_t c, const LocalOut &out);
int32_t Run_ChildCard(ConnRecord &rec, int32_t index, ChildCardOut *card);
// Pieces of message text appended to `buffer` (not terminated); `length`
// gets the text read, also with 20030 when a piece did not fit.
int32_t Run_ReadMessage(ConnRecord &rec, char *buffer, uint32_t size, uint32_t *length);

}  // namespace quelvo
