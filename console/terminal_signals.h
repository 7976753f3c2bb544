#pragma once
// The signals the terminal layer catches, and the pipe through which they end a wait for
// a key. A handler only records what arrived; the program acts on it between two keys.

namespace console::terminal::signals {

// Makes the wake pipe and catches window changes and stops (SIGTSTP, unless it is
// ignored): done before the terminal library starts, so that it never follows a change
// of window size or handles a stop itself. A stop is taken between two keys, outside any
// handler, so that a second stop during the first cannot interleave with it.
void catch_window_changes_and_stops();
// Catches the signals whose default action ends the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, the real-time signals and the rest) but for those of a fault,
// unless the program was started with them ignored.
void catch_ending_signals();
// Window changes, stops and the signals that end the program go back to their default
// action and the pipe is closed.
void release();

// The end of the wake pipe a wait watches: each caught signal writes a byte to it, so a
// signal that arrives just before the wait begins still ends it at once. -1 where no pipe
// could be made.
int wake_end();
void empty_wake_pipe();

// Whether the window changed since the last call.
bool take_window_change();
// Whether a stop was asked for since the last call.
bool take_stop_request();
// Whether a stop was asked for and not yet taken.
bool stop_pending();
// Stops the program as the stop signal's default action does, and returns once it is
// continued in the foreground (at once in a process group that the system does not let
// stop). For the terminal, given back before, the program is gone meanwhile: the
// signals that end it do so at once, by their default action.
void stop_here();

// The signal that first asked the program to end, or 0.
int ending_signal();
// The terminal went away: the program ends as after a hang-up.
void record_hang_up();
// Ends the program by a signal's default action. Returns only where that action does not
// end a program.
void end_by(int signal_number);

}  // namespace console::terminal::signals
