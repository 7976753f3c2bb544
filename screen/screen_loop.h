#pragma once
// The verification screen: start-up, then one pass per submission until Escape.

namespace screen {

// Runs the program; returns its exit status.
int run_verification_screen();

}  // namespace screen
