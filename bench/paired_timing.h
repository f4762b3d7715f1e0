// A figure of the product against its reference, taken in interleaved
// pairs: after a warm-up pair, each run of the product is followed at once
// by a run of the reference, so that both see the same state of the
// machine. The figure is the ratio of the two medians, and its spread the
// quartiles of the pairs' own ratios.
#pragma once

#include <functional>
#include <vector>

// The middle value; the mean of the two middle ones for an even count.
double median(std::vector<double> values);
// The value at fraction q (0 to 1) of the sorted values, interpolated.
double quantile(std::vector<double> values, double q);

// One sample of each side of a pair: a time in milliseconds, a peak
// memory in kilobytes, whatever the figure measures.
struct PairedSamples {
    std::vector<double> product;
    std::vector<double> reference;
};

// Runs one warm-up pair, whose samples are dropped, then runs pairs of
// product and reference in turn, each returning its sample.
PairedSamples measure_pairs(int runs, const std::function<double()>& product,
                            const std::function<double()>& reference);

struct PairedFigure {
    double product = 0;    // the product's median
    double reference = 0;  // the reference's median
    double ratio = 0;      // of the two medians
    double low = 0;        // the first quartile of the pairs' ratios
    double high = 0;       // their third quartile
    int pairs = 0;
};

PairedFigure paired_figure(const PairedSamples& samples);

// Prints one row: "  label  7.41 ms  reference 6.90 ms  ratio 1.07 (1.02-1.12)
// target <= 1.2  holds yes"; whether the ratio is within factor.
bool print_paired_figure(const char* label, const char* unit, int decimals,
                         const PairedFigure& figure, double factor);
