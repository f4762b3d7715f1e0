// The programs' peak memory on inputs far larger than any world: a sparse
// users.dat of 1 GiB, and imports at and past the largest input taken.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct MemoryFigure {
    std::string label;
    long peak_kilobytes;
    long target_megabytes;  // the most it may take
    std::string also;       // what else the run shows, such as the blocks a file takes
};

std::vector<MemoryFigure> measure_bounded_memory(const std::filesystem::path& embsetup,
                                                 const std::filesystem::path& embupdat);
