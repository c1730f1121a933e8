// Stop signals: SIGTERM and SIGINT end the line loop between two lines instead of ending the
// process in the middle of one, so that no line is left half-written; one that was ignored when
// the tool started stays ignored. The handler only records the signal and gives both signals
// their default action back, so a second signal of either kind ends the process at once, also in
// the middle of a line. The loop asks stopSignal() between lines and waits for input through
// waitForInput(), which a stop signal interrupts with no gap between testing the record and
// blocking. One thread.
#pragma once

#include <csignal>
#include <ctime>

namespace zv::siem::brennick {

namespace detail {
// What the handler records; read through stopSignal().
extern volatile sig_atomic_t receivedStopSignal;
}  // namespace detail

// Installs the handler for both signals, without restarting interrupted system calls; a signal
// that is ignored when this is called stays ignored.
void installStopSignalHandlers();

// The first stop signal received, or 0. Inline: the line loop asks it of every line.
inline int stopSignal() { return detail::receivedStopSignal; }

enum class InputWait { Ready, TimedOut, Stopped };

// Waits until the descriptor has input, its end or an error to report (Ready), a stop signal comes
// (Stopped), or the timeout passes (TimedOut); a null timeout waits as long as it takes.
InputWait waitForInput(int fd, const timespec* timeout = nullptr);

// Gives the signal its default action back and raises it: the process ends by the signal, as its
// parent expects of a process it sent the signal to.
void raiseWithDefaultAction(int signal);

}  // namespace zv::siem::brennick
