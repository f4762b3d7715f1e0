// embrith_bench: what a SysOp feels of the two programs. Runs the real
// embsetup on a pseudo-terminal of 80x25 (TERM=xterm-256color) and counts the
// bytes of every redraw against a clear-and-print-everything redraw, times
// its start-up and takes its peak memory against a minimal ncurses menu, and
// times embupdat against a minimal C pass, counting its calls on users.dat;
// grows the history through a year of real runs and takes its size, times
// a save with the history against one without it, and takes the peak
// memory of runs on inputs far beyond any world.
// Prints each figure with its target; exits 1 when a target fails, 2 when a
// program could not be measured.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bounded_memory.h"
#include "bench/file_calls.h"
#include "bench/full_redraw.h"
#include "bench/game_files.h"
#include "bench/history_figures.h"
#include "bench/pty_session.h"
#include "bench/run_program.h"
#include "bench/world_tables.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr TerminalSize terminal{80, 25};
constexpr double time_factor = 1.5;
constexpr double memory_factor = 1.5;
constexpr std::size_t one_cell_step_bytes = 32;
constexpr double history_megabytes = 50;
constexpr double history_save_factor = 2.0;

const fs::path embsetup = fs::path(EMBRITH_BUILD_DIR) / "embsetup";
const fs::path embupdat = fs::path(EMBRITH_BUILD_DIR) / "embupdat";
const fs::path reference_menu = fs::path(EMBRITH_BENCH_DIR) / "reference_menu";
const fs::path reference_update = fs::path(EMBRITH_BENCH_DIR) / "reference_update";

const std::vector<std::string_view> main_menu = {"E M B S E T U P", "What will you do?"};

int failed_targets = 0;

const char* verdict(bool holds) {
    if (!holds) ++failed_targets;
    return holds ? "yes" : "NO";
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One screen that a key brings up, and what it is measured against: at most
// the bytes of clearing the terminal and printing that screen, and for some
// steps a tighter limit.
struct ScreenStep {
    const char* label;
    const char* keys;
    std::vector<std::string_view> expected;
    // The most bytes that it may send, given those of a full redraw of the
    // same screen; null for the full redraw itself.
    std::size_t (*limit)(std::size_t full) = nullptr;
    const char* limit_text = "";
};

// One row of the table. A tighter limit than the full redraw is a target of
// its own; the full redraw is one target for every step together.
void print_screen_figure(const char* label, std::size_t sent, std::size_t full,
                         const ScreenStep& step) {
    const std::size_t limit = step.limit ? step.limit(full) : full;
    char target[64];
    if (*step.limit_text)
        std::snprintf(target, sizeof target, "<= %zu (%s)", limit, step.limit_text);
    else
        std::snprintf(target, sizeof target, "<= %zu", limit);
    const bool holds = sent <= limit;
    std::printf("  %-50s %6zu %6zu   %-20s %s\n", label, sent, full, target,
                step.limit ? verdict(holds)
                : holds    ? "yes"
                           : "NO");
}

// The terminal set-up that comes before the first draw: everything ahead of
// its clear-screen (ESC [ H ESC [ 2 J under xterm-256color).
std::size_t set_up_bytes(const PtySession& session) {
    const std::size_t clear = session.output().find("\x1b[H\x1b[2J");
    if (clear == std::string::npos)
        throw SessionError("embsetup: the first draw does not clear the screen");
    return clear;
}

// Bytes per redraw, in one run of embsetup that goes from the main menu into
// every editor and back, and steps through the player editor: every step
// against a full redraw of the screen it brings up.
void measure_redraws() {
    ScratchDirectory directory("embrith-bench");
    Records records;
    put_nine_field_player(records.userbase);
    write_game_file(directory.path(), users_file(records.userbase));

    const std::vector<ScreenStep> steps = {
        {"armour editor, first draw", "a", {"Armour Editor", "What do you want to do?"}},
        {"armour editor, next slot", ">", {"Current Armour Number: 1", "What do you want to do?"}},
        {"return to the main menu from the armour editor", "r", main_menu},
        {"bar conversation editor, first draw",
         "b",
         {"Bar Conversation Editor", "What do you want to do?"}},
        {"return to the main menu from the bar conversations", "r", main_menu},
        {"class editor, first draw", "c", {"Class Editor", "What would you like to do?"}},
        {"return to the main menu from the class editor", "r", main_menu},
        {"general options editor, first draw",
         "g",
         {"General Options Editor", "What would you like to do?"}},
        {"return to the main menu from the general options", "r", main_menu},
        {"monster editor, first draw", "m", {"Monster Editor", "What would you like to do?"}},
        {"return to the main menu from the monster editor", "r", main_menu},
        {"weapon editor, first draw", "w", {"Weapons Editor", "What would you like to do?"}},
        {"return to the main menu from the weapon editor", "r", main_menu},
        {"player editor, first draw",
         "p",
         {"Player Editor", "Current Player Number: 0", "What would you like to do?"}},
        {"player editor, one-cell step (slot 0 to 1)",
         ">",
         {"Current Player Number: 1", "What would you like to do?"},
         [](std::size_t) { return one_cell_step_bytes; }},
        {"player editor, nine-field step (slot 1 to 2)",
         ">",
         {"Current Player Number: 2", "Aldric the Bold", "What would you like to do?"},
         [](std::size_t full) { return full / 4; },
         "full/4"},
        {"player editor, nine-field step back (slot 2 to 1)",
         "<",
         {"Current Player Number: 1", "What would you like to do?"},
         [](std::size_t full) { return full / 4; },
         "full/4"},
        {"return to the main menu from the player editor", "-", main_menu},
    };

    PtySession session(embsetup, directory.path(), terminal);
    std::printf(
        "Bytes sent to the terminal (80x25, TERM=xterm-256color) by every step of a session,\n"
        "against a full redraw that clears the screen and prints every row:\n");
    std::printf("  %-50s %6s %6s   %-20s %s\n", "screen", "sent", "full", "target", "holds");
    const std::size_t first = session.wait_for_key_read(main_menu);
    const std::size_t set_up = set_up_bytes(session);
    char first_label[80];
    std::snprintf(first_label, sizeof first_label,
                  "main menu, first draw (after %zu bytes of set-up)", set_up);
    // The step that comes closest to its full redraw, and how many stay within it.
    std::size_t within = 0;
    std::size_t closest_sent = 0;
    std::size_t closest_full = 1;
    const auto count_step = [&](const char* label, std::size_t sent, std::size_t full,
                                const ScreenStep& step) {
        print_screen_figure(label, sent, full, step);
        within += sent <= full;
        if (sent * closest_full >= closest_sent * full) {
            closest_sent = sent;
            closest_full = full;
        }
    };
    count_step(first_label, first - set_up, full_redraw_bytes(session.screen()), ScreenStep{});
    for (const ScreenStep& step : steps) {
        session.send(step.keys);
        const std::size_t sent = session.wait_for_key_read(step.expected);
        count_step(step.label, sent, full_redraw_bytes(session.screen()), step);
    }
    session.send("q");
    session.wait_for_exit();
    const std::size_t count = steps.size() + 1;
    std::printf(
        "  every step <= its full redraw: %zu of %zu steps (closest %zu of %zu)   holds %s\n",
        within, count, closest_sent, closest_full, verdict(within == count));
    for (const std::string& sequence : session.screen().unknown_sequences())
        std::printf("  note: libvterm does not act on %s\n", sequence.c_str());
}

struct StartSample {
    double milliseconds;
    double peak_kilobytes;
};

// Starts a menu program, waits for its main menu and quits it with Q.
StartSample start_to_menu(const fs::path& program, const fs::path& directory) {
    PtySession session(program, directory, terminal);
    session.wait_for_key_read(main_menu);
    const StartSample sample{milliseconds(session.last_output() - session.started()),
                             static_cast<double>(session.status_kilobytes("VmHWM"))};
    session.send("q");
    session.wait_for_exit();
    return sample;
}

void print_ratio(const char* label, const char* unit, int decimals, double value, double reference,
                 double factor) {
    const double ratio = value / reference;
    std::printf("  %-10s %8.*f %s   reference %8.*f %s   ratio %4.2f   target <= %.1f   holds %s\n",
                label, decimals, value, unit, decimals, reference, unit, ratio, factor,
                verdict(ratio <= factor));
}

// Start-up time and peak memory at the main menu, embsetup against the
// reference menu, in alternating runs on the same seven files.
void measure_start_up(int runs) {
    ScratchDirectory directory("embrith-bench");
    Records records;
    fill_player_base(records.userbase);
    write_game_files(directory.path(), records);

    start_to_menu(embsetup, directory.path());  // warm the caches
    start_to_menu(reference_menu, directory.path());
    std::vector<double> times, reference_times, peaks, reference_peaks;
    for (int run = 0; run < runs; ++run) {
        const StartSample sample = start_to_menu(embsetup, directory.path());
        const StartSample reference = start_to_menu(reference_menu, directory.path());
        times.push_back(sample.milliseconds);
        peaks.push_back(sample.peak_kilobytes);
        reference_times.push_back(reference.milliseconds);
        reference_peaks.push_back(reference.peak_kilobytes);
    }
    std::printf("\nStart-up from exec to the main menu on the terminal, median of %d runs:\n",
                runs);
    print_ratio("embsetup", "ms", 2, median(times), median(reference_times), time_factor);
    std::printf("\nPeak resident memory (VmHWM) at the main menu, median of %d runs:\n", runs);
    print_ratio("embsetup", "kB", 0, median(peaks), median(reference_peaks), memory_factor);
}

double time_update(const fs::path& program, const fs::path& directory, Records& records) {
    write_game_file(directory, users_file(records.userbase));
    const auto start = Clock::now();
    const int status = run_program({program.string()}, directory);
    const double elapsed = milliseconds(Clock::now() - start);
    if (status != 0)
        throw SessionError(program.filename().string() + " ended with status " +
                           std::to_string(status));
    return elapsed;
}

// embupdat's wall time on a full users.dat against the reference pass, and
// its read and write calls on users.dat.
void measure_update(int runs) {
    ScratchDirectory directory("embrith-bench");
    Records records;
    fill_player_base(records.userbase);

    time_update(embupdat, directory.path(), records);  // warm the caches
    time_update(reference_update, directory.path(), records);
    std::vector<double> times, reference_times;
    for (int run = 0; run < runs; ++run) {
        times.push_back(time_update(embupdat, directory.path(), records));
        reference_times.push_back(time_update(reference_update, directory.path(), records));
    }
    std::printf("\nembupdat on a full users.dat (250 players), wall time, median of %d runs:\n",
                runs);
    print_ratio("embupdat", "ms", 2, median(times), median(reference_times), time_factor);

    write_game_file(directory.path(), users_file(records.userbase));
    const std::optional<FileCalls> calls =
        count_file_calls(embupdat, directory.path(), "users.dat");
    std::printf("\nembupdat's calls on users.dat (strace):\n");
    if (!calls) {
        std::printf("  strace is not installed (scripts/install-deps installs it)   holds %s\n",
                    verdict(false));
        return;
    }
    std::printf("  reads  %d (%ld bytes)   target exactly 1   holds %s\n", calls->reads,
                calls->bytes_read, verdict(calls->reads == 1));
    std::printf("  writes %d (%ld bytes)   target exactly 1   holds %s\n", calls->writes,
                calls->bytes_written, verdict(calls->writes == 1));
}

// The history's database after a year of play, against its limit.
void measure_history_size() {
    const YearOfHistory year = simulate_year_of_history(embsetup, embupdat);
    const double megabytes = static_cast<double>(year.database_bytes) / 1e6;
    std::printf(
        "\nThe history after a year: %d days of one embupdat and %d saves (embsetup --import\n"
        "of a few values of weapons.dat, monsters.dat or users.dat) each, real runs, the\n"
        "game changing users.dat between them; a day's records moved back a day each night\n"
        "and pruned with the default limits (older than 120 days, never the newest 100):\n",
        year.days, year.saves_a_day);
    std::printf(
        "  database %8.2f MB   (largest %.2f MB; %lld records, %lld files' bytes kept)"
        "   target < %.0f MB   holds %s\n",
        megabytes, static_cast<double>(year.largest_bytes) / 1e6,
        static_cast<long long>(year.records), static_cast<long long>(year.stored_files),
        history_megabytes, verdict(megabytes < history_megabytes));
    std::printf("  the year's %d runs took %.1f s\n", year.runs, year.seconds);
}

// A save with the history against the same save without it, on one disk.
void measure_history_save(int runs) {
    const SaveCost cost = measure_save_cost(embsetup, EMBRITH_BENCH_DIR, runs);
    std::printf("\nembsetup --import weapons of one value, wall time, median of %d runs, on %s:\n",
                runs, cost.disk.c_str());
    const double ratio = cost.with_history_ms / cost.without_history_ms;
    std::printf(
        "  with the history %8.2f ms   without %8.2f ms   ratio %4.2f   target <= %.1f"
        "   holds %s\n",
        cost.with_history_ms, cost.without_history_ms, ratio, history_save_factor,
        verdict(ratio <= history_save_factor));
}

// The world's tables listed and imported against reference_tables, which
// does the same work with the same guarantees.
void measure_tables(int runs) {
    constexpr double tables_factor = 1.2;
    const int pairs = std::max(runs, 21);
    const fs::path reference = fs::path(EMBRITH_BENCH_DIR) / "reference_tables";
    std::printf(
        "\nThe world's tables (sample world, 250 players, tmpfs), wall time, medians of %d\n"
        "interleaved pairs after a warm-up pair, against reference_tables:\n",
        pairs);
    for (const TablesFigure& figure : measure_world_tables(embsetup, reference, pairs)) {
        const double ratio = figure.product_ms / figure.reference_ms;
        std::printf(
            "  %-36s %6.2f ms   reference %6.2f ms   ratio %4.2f (pairs %4.2f-%4.2f)"
            "   target <= %.1f   holds %s\n",
            figure.label.c_str(), figure.product_ms, figure.reference_ms, ratio,
            figure.lowest_ratio, figure.highest_ratio, tables_factor,
            verdict(ratio <= tables_factor));
    }
}

// Peak memory on inputs beyond any world, each against its bound.
void measure_memory_bounds() {
    std::printf("\nPeak resident memory on inputs far beyond any world:\n");
    for (const MemoryFigure& figure : measure_bounded_memory(embsetup, embupdat)) {
        const double megabytes = static_cast<double>(figure.peak_kilobytes) / 1024;
        std::printf("  %-44s %7.1f MB   target < %ld MB   holds %s\n    (%s)\n",
                    figure.label.c_str(), megabytes, figure.target_megabytes,
                    verdict(megabytes < static_cast<double>(figure.target_megabytes)),
                    figure.also.c_str());
    }
}

int usage() {
    std::fprintf(stderr, "usage: embrith_bench [--runs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 30;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) return usage();
        } else {
            return usage();
        }
    }
    for (const fs::path& program : {embsetup, embupdat, reference_menu, reference_update}) {
        if (access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "embrith_bench: %s is not built\n", program.c_str());
            return 2;
        }
    }
    try {
        measure_redraws();
        measure_start_up(runs);
        measure_update(runs);
        measure_tables(runs);
        measure_history_size();
        measure_history_save(runs);
        measure_memory_bounds();
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "embrith_bench: %s\n", error.what());
        return 2;
    }
    std::printf("\n%s\n", failed_targets == 0
                              ? "Every target holds."
                              : (std::to_string(failed_targets) + " target(s) failed.").c_str());
    return failed_targets == 0 ? 0 : 1;
}
