#pragma once
// Stopping the program on a fault that no input should ever cause.

namespace standard {

// The one run-time error the program knows: a table index outside its table.
inline constexpr int subscript_out_of_range = 153;

// Runs before the message is written, so that a terminal in program mode is put
// back first and the message lands on a readable screen.
using CleanupBeforeStop = void (*)();
void set_cleanup_before_stop(CleanupBeforeStop cleanup);

// Restores the terminal (through the cleanup), writes
// "run-time error 153: subscript out of range" on standard error and exits
// with status 70 (internal software error).
[[noreturn]] void stop_with_run_time_error(int error_number);

}  // namespace standard
