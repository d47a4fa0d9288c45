// A file that is there whole or not at all: written under a name of its own beside the one it is
// for, flushed to the disk, and only then renamed over it, so that a crash, a full disk or an
// interruption leaves the old file or the new one, never half of either.
#pragma once

#include <string>

// Opens a new, empty file beside path, readable as any new file is (mkstemp's would be
// private); its name in temp. -1, with "PATH: cannot write: why" in error, when it cannot.
int open_temp_beside(const std::string &path, std::string &temp, std::string &error);

// Flushes temp to the disk and renames it over path. Whatever happens, temp is gone after.
bool rename_whole(const std::string &temp, const std::string &path, std::string &error);
