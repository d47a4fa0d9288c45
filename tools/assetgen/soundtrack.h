#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleFile {
    std::string name; // file stem under xm/
    std::vector<uint8_t> bytes;
};

std::vector<ModuleFile> make_soundtrack();
