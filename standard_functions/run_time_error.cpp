/*
 * Ends the process with one line on standard error, after running the single cleanup registered
 * beforehand, if there is one.
 */
#include "standard_functions/run_time_error.h"

#include <cstdio>
#include <cstdlib>

namespace standard {
namespace {
CleanupBeforeStop cleanup_before_stop = nullptr;

const char* error_text(int error_number) {
  return error_number == subscript_out_of_range ? "subscript out of range" : "internal error";
}
}  // namespace

void set_cleanup_before_stop(CleanupBeforeStop cleanup) { cleanup_before_stop = cleanup; }

void stop_with_run_time_error(int error_number) {
  if (cleanup_before_stop != nullptr) cleanup_before_stop();
  std::fprintf(stderr, "run-time error %d: %s\n", error_number, error_text(error_number));
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, so whatever must be undone belongs in the
  // cleanup.
  std::_Exit(70);
}

}  // namespace standard
