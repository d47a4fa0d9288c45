// A program of the project's run as a child for a test: what it writes to one of its outputs
// read as it comes, a signal sent, its exit status taken. Every wait is bounded.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char **environ;

class ChildProcess {
  public:
    // Starts `args` (the program first) with its output `fd` (1 or 2) on a pipe to the test.
    ChildProcess(std::vector<std::string> args, int fd) {
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], fd);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Reads until `text` has been written, or `timeout_ms` passed, or the output closed.
    bool read_until(const std::string &text, int timeout_ms) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        while (output.find(text) == std::string::npos) {
            const int left =
                timeout_ms - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  Clock::now() - start)
                                                  .count());
            pollfd p = {out_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0)
                return false;
            char buffer[512];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            output.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    // Takes what has been written so far, without waiting: a child that writes much would
    // otherwise block once the pipe is full.
    void drain() {
        char buffer[4096];
        pollfd p = {out_, POLLIN, 0};
        for (int n = 0; n < 64 && poll(&p, 1, 0) > 0; ++n) {
            const ssize_t got = read(out_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            output.append(buffer, static_cast<size_t>(got));
        }
    }
    // Sends `sig`, reads the output to its end (within `timeout_ms`) and gives the wait status,
    // or -1 when the child did not end in time (it is killed then).
    int stop(int sig, int timeout_ms) {
        if (pid_ <= 0)
            return -1;
        if (sig)
            kill(pid_, sig);
        read_until(std::string(1, '\0'), timeout_ms);
        int status = 0;
        for (int i = 0; i < timeout_ms / 10; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            usleep(10000);
        }
        return -1;
    }

    pid_t pid() const { return pid_; }

    std::string output;

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};
