// The item list of a cycle-upload subscription, as the caller's text of any
// length (the lexer is handed the length, so no terminator is added), and
// each number token's value.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cycle_list.h"
#include "core/cycle_upload.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace quelvo;
  const std::vector<char> text(data, data + size);  // exactly the input: reads past it are seen
  CycleListItem items[kCycleMaxItems];
  size_t count = 0;
  const int32_t rc = CycleList_Parse(text.data(), text.size(), items, kCycleMaxItems, &count);
  if (count > kCycleMaxItems) abort();
  if (rc == 0) {
    for (size_t i = 0; i < count; ++i)
      if (!std::memchr(items[i].name, 0, kCycleNameSize) || items[i].name[0] == 0) abort();
  }
  if (size < 64) CycleList_NumberValue(fuzz::AsText(data, size).c_str());
  return 0;
}
