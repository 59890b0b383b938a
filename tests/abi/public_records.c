/* The public records of quelvo.h as a C99 caller sees them: sizes and
 * offsets fixed by the controller's layouts, checked at compile time, and
 * the case changers called through the C declarations. */
#include <stddef.h>
#include <string.h>

#include "quelvo.h"

/* Declares an array type of size 1 when the condition holds and -1 when it does not, so a wrong
   layout stops compilation. No storage is made. */
#define CHECK_AT(name, cond) typedef char name[(cond) ? 1 : -1]

/* Sizes and offsets must match the controller's byte layout exactly, so any padding the compiler
   adds fails these checks. */
CHECK_AT(child_card_size, sizeof(QMC_ChildCard) == 11);
CHECK_AT(child_card_kind, offsetof(QMC_ChildCard, kind) == 4);
CHECK_AT(child_card_bytes, offsetof(QMC_ChildCard, bytes) == 6);
CHECK_AT(region_size, sizeof(QMC_ELcdRegion) == 8);
CHECK_AT(region_y, offsetof(QMC_ELcdRegion, y) == 2);
CHECK_AT(region_height, offsetof(QMC_ELcdRegion, height) == 6);
CHECK_AT(image_size, sizeof(QMC_ELcdImage) == 52);
CHECK_AT(image_row_length, offsetof(QMC_ELcdImage, row_length) == 4);
CHECK_AT(image_count, offsetof(QMC_ELcdImage, region_count) == 8);
CHECK_AT(image_regions, offsetof(QMC_ELcdImage, regions) == 12);
CHECK_AT(table_size, sizeof(QMC_ELcdRegionTable) == 44);
CHECK_AT(table_regions, offsetof(QMC_ELcdRegionTable, regions) == 4);
CHECK_AT(state_size, sizeof(QMC_ELcdState) == 12);
CHECK_AT(state_word4, offsetof(QMC_ELcdState, word4) == 4);
CHECK_AT(state_byte6, offsetof(QMC_ELcdState, byte6) == 6);
CHECK_AT(state_flag1, offsetof(QMC_ELcdState, flag1) == 10);
CHECK_AT(open_size, sizeof(QMC_ELcdOpenInfo) == 6);
CHECK_AT(open_word4, offsetof(QMC_ELcdOpenInfo, word4) == 2);
/* A piece is an 8-byte header followed directly by its data, so its size follows
   QMC_ELCD_MAX_RUN_DATA. */
CHECK_AT(piece_size, sizeof(QMC_ELcdPiece) == 8 + QMC_ELCD_MAX_RUN_DATA);
CHECK_AT(piece_data, offsetof(QMC_ELcdPiece, data) == 8);
CHECK_AT(mailbox_size, sizeof(QMC_CallbackMailbox) == 16);
CHECK_AT(mailbox_id, offsetof(QMC_CallbackMailbox, message_id) == 4);
CHECK_AT(mailbox_value, offsetof(QMC_CallbackMailbox, value) == 8);
CHECK_AT(mailbox_length, offsetof(QMC_CallbackMailbox, text_length) == 12);
/* The two mailbox markers are each other's bitwise complement. */
CHECK_AT(mailbox_flags, QMC_MAILBOX_FULL == 0xAA55AA55u && QMC_MAILBOX_TAKEN == 0x55AA55AAu);
CHECK_AT(text_sizes, QMC_IP_TEXT_SIZE == 20 && QMC_VERSION_TEXT_SIZE == 16 && QMC_TASK_TEXT_SIZE == 26 &&
                         QMC_STACK_TEXT_SIZE == 23 && QMC_MAC_TEXT_SIZE == 14 && QMC_AXIS_STATE_SIZE == 17 &&
                         QMC_TEXT_OUT_MAX == 2048);

/* Exits 0 only if both case changers return the converted text and both return NULL for NULL. */
int main(void) {
  char text[] = "MiXed 1";
  if (strcmp(strupr(text), "MIXED 1") != 0) return 1;
  /* This works on the text the previous call left in place in upper case, so it also checks that
     strupr changes its argument. */
  if (strcmp(strlwr(text), "mixed 1") != 0) return 1;
  return strupr(NULL) == NULL && strlwr(NULL) == NULL ? 0 : 1;
}
