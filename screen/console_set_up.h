#pragma once
// The console set-up the verification screen issues once, before its first screen.

namespace screen {

void set_up_console();

}  // namespace screen
