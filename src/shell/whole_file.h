// A file that is there whole or not at all: written under a name of its own beside the one it is
// for, flushed to the disk, and only then renamed over it, so that a crash, a full disk or an
// interruption leaves the old file or the new one, never half of either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Opens a new, empty file beside path, readable as any new file is (mkstemp's would be
// private); its name in temp. -1, with "PATH: cannot write: why" in error, when it cannot.
int open_temp_beside(const std::string &path, std::string &temp, std::string &error);

// Flushes temp to the disk and renames it over path. Whatever happens, temp is gone after.
bool rename_whole(const std::string &temp, const std::string &path, std::string &error);

// The bytes written to a new file beside path and flushed to the disk, with these permissions
// (0 for those of any new file); its name in temp. False, with "PATH: cannot write: why" in
// error, leaving nothing behind.
bool write_temp_beside(const std::string &path, const void *bytes, size_t size, mode_t mode,
                       std::string &temp, std::string &error);

// The bytes as path's whole content from now on: write_temp_beside, then renamed over path.
bool write_whole_file(const std::string &path, const void *bytes, size_t size, mode_t mode,
                      std::string &error);
