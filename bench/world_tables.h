// The world's tables through embsetup --list and --import, each timed
// against reference_tables doing the same work with the same guarantees.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "bench/paired_timing.h"

// One figure: product and reference in interleaved pairs (the files
// written afresh before each run where the figure changes them).
struct TablesFigure {
    std::string label;
    PairedFigure time;  // in milliseconds
};

// The figures on a sample world with a full player base in directory (a
// folder of its own, made afresh): --list world, the seven tables as
// tab-separated values (one run each, the seven together a sample),
// --import world of the unchanged listing and of one with two fields
// changed.
std::vector<TablesFigure> measure_world_tables(const std::filesystem::path& embsetup,
                                               const std::filesystem::path& reference,
                                               const std::filesystem::path& directory, int runs);
