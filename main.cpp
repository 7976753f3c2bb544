// keyline-verify: the keyline verification screen.
#include "screen/screen_loop.h"

int main() { return screen::run_verification_screen(); }
