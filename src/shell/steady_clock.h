// Seconds on the machine's steady clock, which no change of the date or time moves: what online
// play's resends, time-outs and silences are measured on.
#pragma once

#include <chrono>

inline double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
