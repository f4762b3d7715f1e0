// The world's tables through embsetup --list and --import, each timed
// against reference_tables doing the same work with the same guarantees.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One figure: the medians of interleaved pairs (embsetup, reference) after a
// warm-up pair, and the spread of the pairs' own ratios.
struct TablesFigure {
    std::string label;
    double product_ms;
    double reference_ms;
    double lowest_ratio;
    double highest_ratio;
};

// The figures on a sample world with a full player base in a directory on
// tmpfs where the system has one: --list world, the seven tables as
// tab-separated values (one run each, the seven together a sample),
// --import world of the unchanged listing and of one with two fields
// changed (the files written afresh before each run).
std::vector<TablesFigure> measure_world_tables(const std::filesystem::path& embsetup,
                                               const std::filesystem::path& reference, int pairs);
