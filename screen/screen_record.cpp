/*
 * Puts the labels in once, since later refreshes copy only working fields.
 */
#include "screen/screen_record.h"

namespace screen {

MainScreenRecord initial_main_screen_record() {
  MainScreenRecord record;
  console::fill_literals(layout::main_screen, bytes_of(record));
  return record;
}

}  // namespace screen
