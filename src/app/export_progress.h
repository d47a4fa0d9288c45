// How far an export has come, on one line of standard error that is written over a few times a
// second while it runs and erased at the end; where standard error is no terminal (a log, a
// pipe), nothing is written until the end.
#pragma once

#include <chrono>
#include <cstdio>

class ProgressLine {
  public:
    explicit ProgressLine(std::FILE *out);
    // done of total, at most a few times a second.
    void show(int done, int total);
    // Erases the line, if one is shown.
    void erase();

  private:
    std::FILE *out;
    bool terminal;
    bool shown = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point last;
};
