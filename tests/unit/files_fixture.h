// What the tests of files on the disk share: a folder of the test's own, the names in a folder,
// a full disk, and variables of the environment put back as they were.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// A folder of the test's own, removed with it.
class TempFolder {
  public:
    TempFolder() {
        char name[] = "/tmp/pellmarsh-test-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    std::string path;
};

// The names of the files in a folder, sorted.
inline std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// While it lives, no file of the process may grow past `bytes`, as if the disk were full there.
// SIGXFSZ is ignored meanwhile, so that a write past it fails with EFBIG instead of ending the
// test; root is held to the limit as anyone is.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &saved_action);
        getrlimit(RLIMIT_FSIZE, &saved_limit);
        struct rlimit lower = saved_limit;
        lower.rlim_cur = bytes;
        in_force = bytes < saved_limit.rlim_cur && setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        sigaction(SIGXFSZ, &saved_action, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool in_force = false;

  private:
    struct rlimit saved_limit;
    struct sigaction saved_action;
};

// While it lives, the test may set and unset these variables of the environment as it likes;
// after, they are as they were: the tests share one process.
class SavedEnvironment {
  public:
    explicit SavedEnvironment(std::vector<std::string> names) {
        for (std::string &name : names) {
            const char *value = getenv(name.c_str());
            saved.push_back({name, value != nullptr, value ? value : ""});
        }
    }
    ~SavedEnvironment() {
        for (const Saved &v : saved)
            v.set ? setenv(v.name.c_str(), v.value.c_str(), 1) : unsetenv(v.name.c_str());
    }
    SavedEnvironment(const SavedEnvironment &) = delete;
    SavedEnvironment &operator=(const SavedEnvironment &) = delete;

  private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
};
