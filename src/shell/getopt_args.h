// What the game and the lobby share in reading a command line with getopt_long: a copy of argv
// for it to reorder, a fresh start on every call, and its complaints worded as glibc words them
// but without argv[0], which is a full path once installed (the launcher, or systemd). Header
// only, so that the lobby takes it without the rest of the shell.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

class GetoptArgs {
  public:
    // Resets getopt_long (optind = 0) and silences its own messages (opterr = 0).
    GetoptArgs(int argc, const char *const *argv) : copies_(argv, argv + argc) {
        for (std::string &s : copies_)
            args_.push_back(s.data());
        args_.push_back(nullptr);
        optind = 0;
        opterr = 0;
    }
    char **argv() { return args_.data(); }

    // The line for what getopt_long returned as ':' (an option lacks its argument) or '?'
    // (anything else it would not take), after the call that returned it.
    std::string error(int c, const option *longs) const {
        const char *name = nullptr;
        for (const option *o = longs; o->name; ++o)
            if (o->val == optopt)
                name = o->name;
        if (c == ':')
            return std::string("option '--") + (name ? name : "") + "' requires an argument";
        if (optopt == 0) {
            const std::string typed = args_[optind - 1];
            return "unrecognized option '" + typed.substr(0, typed.find('=')) + "'";
        }
        if (name)
            return std::string("option '--") + name + "' doesn't allow an argument";
        return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
    }

  private:
    std::vector<std::string> copies_;
    std::vector<char *> args_;
};
