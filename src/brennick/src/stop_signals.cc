#include "brennick/src/stop_signals.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace zv::siem::brennick {

volatile sig_atomic_t detail::receivedStopSignal = 0;

namespace {

using detail::receivedStopSignal;

constexpr int kStopSignals[] = {SIGTERM, SIGINT};
// Which of them the tool handles: those that were not ignored when it started. Set before the
// handlers are installed, only read after.
bool handled[std::size(kStopSignals)] = {};

void onStopSignal(int signal) {
    if (receivedStopSignal == 0) receivedStopSignal = signal;
    // Both signals get their default action back, not only the one received: a supervisor's
    // SIGTERM after a user's SIGINT ends a run blocked in a write as surely as a second SIGINT.
    // One that was ignored stays ignored.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        if (handled[i]) sigaction(kStopSignals[i], &fallback, nullptr);
    }
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void installStopSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_mask = stopSignals();
    // No SA_RESTART: a blocking read or write returns, and the caller looks at the record. The
    // handler gives the signals their default action back itself.
    action.sa_flags = 0;
    // A signal ignored at start stays ignored: a non-interactive shell starts a background job
    // with SIGINT ignored, so that a Ctrl-C meant for the foreground passes it by.
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        struct sigaction current = {};
        handled[i] =
            sigaction(kStopSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_IGN;
    }
    // Blocked while they are installed, so that a first signal cannot come before the handler of
    // the other is in place and have it replaced again.
    const sigset_t blocked = stopSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        if (handled[i]) sigaction(kStopSignals[i], &action, nullptr);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

InputWait waitForInput(int fd, const timespec* timeout) {
    // Tested with the signals blocked and unblocked only inside ppoll: a signal that comes after
    // the test interrupts the wait instead of going unseen until input arrives.
    const sigset_t blocked = stopSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    pollfd ready{fd, POLLIN, 0};
    InputWait result = InputWait::Ready;
    while (receivedStopSignal == 0) {
        const int count = ::ppoll(&ready, 1, timeout, &previous);
        if (count == 0) result = InputWait::TimedOut;
        if (count >= 0 || errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return receivedStopSignal != 0 ? InputWait::Stopped : result;
}

void raiseWithDefaultAction(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace zv::siem::brennick
