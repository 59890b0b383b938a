// Area names to codes and widths.
#include <gtest/gtest.h>

#include "core/reg_area.h"

namespace {

using quelvo::RegArea_Parse;

// One row holds the area name, the width passed in, and the expected return code, area code and
// width out.
struct AreaCase {
  const char *name;
  uint32_t asked;
  int32_t rc;
  uint8_t code;
  uint32_t width;
};

TEST(RegAreaParse, NamesCodesAndWidths) {
  const AreaCase cases[] = {
      {"D", 1, 0, 8, 16},        {"D", 64, 0, 8, 16},      {"M", 16, 0, 6, 1},
      {"V", 0, 0, 1, 16},        {"Z", 32, 0, 2, 16},      {"S", 32, 0, 7, 1},
      {"X", 16, 0, 4, 1},        {"Y", 16, 0, 5, 1},       {"VR", 16, 0, 254, 32},
      {"VR_INT", 1, 0, 253, 32}, {"TABLE", 64, 0, 17, 32}, {"DA", 8, 0, 251, 32},
      {"AD", 8, 0, 252, 32},     {"DT", 64, 0, 17, 64},    {"DT", 16, 0, 17, 32},
      {"DT", 32, 0, 17, 32},     {"C", 1, 0, 9, 1},        {"C", 16, 0, 9, 16},
      {"C", 32, 0, 9, 32},       {"T", 16, 0, 10, 16},     {"C", 8, 20002, 0, 8},
      {"T", 64, 20002, 0, 64},   {"T", 0, 20002, 0, 0},    {"dt", 64, 20002, 0, 64},
      {"table", 32, 20002, 0, 32}, {"", 32, 20002, 0, 32}, {"VR ", 32, 20002, 0, 32},
      {"TABLE0", 32, 20002, 0, 32},
  };
  for (const AreaCase &c : cases) {
    uint8_t code = 0;
    // width is both in and out: for D, M and V the parser sets the area's own width whatever was
    // asked, DT 16 becomes 32, and a refused name leaves it as asked.
    uint32_t width = c.asked;
    EXPECT_EQ(RegArea_Parse(c.name, &code, &width), c.rc) << c.name << " " << c.asked;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(width, c.width) << c.name << " " << c.asked;
  }
  uint8_t code;
  uint32_t width = 32;
  // A null name is refused with 20002 like an unknown one.
  EXPECT_EQ(RegArea_Parse(nullptr, &code, &width), 20002);
}

TEST(RegAreaParse, DataSizeRoundsBitsUpToBytes) {
  // Bits round up to whole bytes, so 9 one-bit elements need 2 bytes.
  EXPECT_EQ(quelvo::Reg_DataSize(1, 9), 2u);
  EXPECT_EQ(quelvo::Reg_DataSize(1, 8), 1u);
  // 3 elements of 64 bits give 24 bytes.
  EXPECT_EQ(quelvo::Reg_DataSize(64, 3), 24u);
  // 32 bits times 0xFFFFFFFF elements is 0x3FFFFFFFC bytes, which only fits in a 64-bit result.
  EXPECT_EQ(quelvo::Reg_DataSize(32, 0xFFFFFFFFu), 0x3FFFFFFFCull);  // no wrap for huge counts
}

}  // namespace
