/*
 * Measures two things in turn and sums up how they compare. The samples of measure_pairs go to
 * paired_figure, which reduces them to medians and quartiles of the pairwise ratios, and
 * print_paired_figure judges the result against a factor.
 */
#include "bench/paired_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

double quantile(std::vector<double> values, double q) {
    // Returns before size() - 1 can wrap round on an empty list.
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Interpolates between neighbours, for q from 0 to 1. With 10, 20, 30, 40 and q 0.25 the
    // position is 0.75, which gives 17.5.
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return values[below] + fraction * (values[above] - values[below]);
}

PairedSamples measure_pairs(int runs, const std::function<double()>& product,
                            const std::function<double()>& reference) {
    // The first result of each is thrown away as a warm-up.
    product();
    reference();
    PairedSamples samples;
    for (int run = 0; run < runs; ++run) {
        samples.product.push_back(product());
        samples.reference.push_back(reference());
    }
    return samples;
}

PairedFigure paired_figure(const PairedSamples& samples) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < samples.product.size() && i < samples.reference.size(); ++i)
        ratios.push_back(samples.product[i] / samples.reference[i]);
    PairedFigure figure;
    figure.product = median(samples.product);
    figure.reference = median(samples.reference);
    // The ratio of the medians, not the median of the ratios: products 1, 2, 3 over references 2,
    // 3, 1 give 1 here, though the middle ratio is 0.67.
    figure.ratio = figure.product / figure.reference;
    figure.low = quantile(ratios, 0.25);
    figure.high = quantile(ratios, 0.75);
    figure.pairs = static_cast<int>(ratios.size());
    return figure;
}

bool print_paired_figure(const char* label, const char* unit, int decimals,
                         const PairedFigure& figure, double factor) {
    // Compares the unrounded ratio: 1.204 against 1.2 prints as 1.20 but does not hold. Without
    // samples the ratio is NaN, which does not hold either.
    const bool holds = figure.ratio <= factor;
    std::printf(
        "  %-44s %8.*f %s   reference %8.*f %s   ratio %4.2f (quartiles %4.2f-%4.2f)"
        "   target <= %.1f   holds %s\n",
        label, decimals, figure.product, unit, decimals, figure.reference, unit, figure.ratio,
        figure.low, figure.high, factor, holds ? "yes" : "NO");
    return holds;
}
