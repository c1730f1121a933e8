#include "brennick/src/stop_signals.h"

#include <poll.h>

#include <cerrno>
#include <csignal>

namespace zv::siem::brennick {

volatile sig_atomic_t detail::receivedStopSignal = 0;

namespace {

using detail::receivedStopSignal;

void onStopSignal(int signal) {
    if (receivedStopSignal == 0) receivedStopSignal = signal;
    // Both signals get their default action back, not only the one received: a supervisor's
    // SIGTERM after a user's SIGINT ends a run blocked in a write as surely as a second SIGINT.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &fallback, nullptr);
    sigaction(SIGINT, &fallback, nullptr);
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void installStopSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    action.sa_mask = stopSignals();
    // No SA_RESTART: a blocking read or write returns, and the caller looks at the record. The
    // handler gives both signals their default action back itself.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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
