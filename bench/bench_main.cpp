// embrith_bench: what a SysOp feels of the two programs. Runs the real
// embsetup on a pseudo-terminal of 80x25 (TERM=xterm-256color) and counts the
// bytes of every redraw against a clear-and-print-everything redraw; times
// its start-up, embupdat, the quit after one edited field and the world's
// tables listed and imported, and takes the whole runs' peak memory,
// against reference programs that give the same guarantees and are linked
// alike, in interleaved pairs on tmpfs and on ext4; counts embupdat's calls
// on users.dat and the quit's on the seven files against the references';
// grows the history through a year of real runs and takes its size, times a
// save with the history against one without it, and takes the peak memory
// of runs on inputs far beyond any world.
// Prints each figure with its target; exits 1 when a target fails, 2 when a
// program could not be measured.
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bounded_memory.h"
#include "bench/file_calls.h"
#include "bench/full_redraw.h"
#include "bench/game_files.h"
#include "bench/history_figures.h"
#include "bench/loop_disk.h"
#include "bench/paired_timing.h"
#include "bench/pty_session.h"
#include "bench/run_program.h"
#include "bench/world_tables.h"
#include "tests/support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

constexpr TerminalSize terminal{80, 25};
constexpr double time_factor = 1.2;
constexpr double memory_factor = 1.2;
constexpr std::size_t one_cell_step_bytes = 32;
constexpr double history_megabytes = 50;
constexpr double history_save_factor = 2.0;

const fs::path embsetup = fs::path(EMBRITH_BUILD_DIR) / "embsetup";
const fs::path embupdat = fs::path(EMBRITH_BUILD_DIR) / "embupdat";
const fs::path reference_menu = fs::path(EMBRITH_BENCH_DIR) / "reference_menu";
const fs::path reference_update = fs::path(EMBRITH_BENCH_DIR) / "reference_update";
const fs::path run_measured = fs::path(EMBRITH_BENCH_DIR) / "run_measured";

const std::vector<std::string_view> main_menu = {"E M B S E T U P", "What will you do?"};

int failed_targets = 0;

const char* verdict(bool holds) {
    if (!holds) ++failed_targets;
    return holds ? "yes" : "NO";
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

// A game directory for the figures that are taken on each disk: where
// the game keeps its files, tmpfs or ext4.
struct Disk {
    std::string name;
    fs::path path;
};

bool on_tmpfs(const fs::path& path) {
    struct statfs disk {};
    return statfs(path.c_str(), &disk) == 0 && disk.f_type == TMPFS_MAGIC;
}

// An empty folder of its own on the disk for one figure.
fs::path fresh_folder(const Disk& disk, const char* name) {
    const fs::path folder = disk.path / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

const std::vector<std::string> game_file_names = {"users.dat",   "config.dat", "monsters.dat",
                                                  "weapons.dat", "armour.dat", "converse.dat",
                                                  "clas.dat"};

// The most memory that one run held at once, taken by run_measured: the
// bench itself holds more than the programs, and a child's peak is never
// below that of the process that forked it.
class PeakMemory {
  public:
    // The command that runs program through run_measured.
    std::vector<std::string> command(const fs::path& program) const {
        return {run_measured.string(), file_.string(), program.string()};
    }
    // The last such run's peak.
    double kilobytes() const {
        std::ifstream in(file_);
        double peak = 0;
        if (!(in >> peak)) throw SessionError("run_measured wrote no peak");
        return peak;
    }

  private:
    ScratchDirectory directory_{"embrith-bench"};
    fs::path file_ = directory_.path() / "peak";
};

// Starts a menu program and waits for its main menu: the time from its
// start to the menu's last byte. Q then ends it.
double start_to_menu(const fs::path& program, const fs::path& directory) {
    PtySession session(program, directory, terminal);
    session.wait_for_key_read(main_menu);
    const double elapsed = milliseconds(session.last_output() - session.started());
    session.send("q");
    session.wait_for_exit();
    return elapsed;
}

// The peak memory of a whole run of a menu program: to its main menu, then Q.
double menu_run_peak(const fs::path& program, const fs::path& directory, const PeakMemory& peak) {
    PtySession session(peak.command(program), directory, terminal, true);
    session.wait_for_key_read(main_menu);
    session.send("q");
    if (session.wait_for_exit() != 0)
        throw SessionError(program.filename().string() + ": the quit failed");
    return peak.kilobytes();
}

void print_time(const char* label, const PairedFigure& figure) {
    verdict(print_paired_figure(label, "ms", 2, figure, time_factor));
}

void print_memory(const char* label, const PairedFigure& figure) {
    verdict(print_paired_figure(label, "kB", 0, figure, memory_factor));
}

// Start-up time on each disk and a whole run's peak memory, embsetup
// against the reference menu, in interleaved pairs on the same seven files.
void measure_start_up(int runs, const std::vector<Disk>& disks) {
    std::printf(
        "\nStart-up from exec to the main menu on the terminal on each disk, and the peak\n"
        "resident memory of a whole run (to the menu, then Q), %d pairs with the reference menu:\n",
        runs);
    for (const Disk& disk : disks) {
        const fs::path directory = fresh_folder(disk, "start-up");
        static Records records;
        fill_player_base(records.userbase);
        write_game_files(directory, records);
        const PairedFigure time = paired_figure(measure_pairs(
            runs, [&] { return start_to_menu(embsetup, directory); },
            [&] { return start_to_menu(reference_menu, directory); }));
        print_time(("start-up, " + disk.name).c_str(), time);
        if (&disk != &disks.front()) continue;
        const PeakMemory peak;
        const PairedFigure memory = paired_figure(measure_pairs(
            runs, [&] { return menu_run_peak(embsetup, directory, peak); },
            [&] { return menu_run_peak(reference_menu, directory, peak); }));
        print_memory("peak memory", memory);
    }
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

double update_peak(const fs::path& program, const fs::path& directory, Records& records,
                   const PeakMemory& peak) {
    write_game_file(directory, users_file(records.userbase));
    if (run_program(peak.command(program), directory) != 0)
        throw SessionError(program.filename().string() + " failed");
    return peak.kilobytes();
}

// A count of the product's calls against the reference's, at most as
// many where the count is a target.
void print_calls(const char* what, int product, int reference, bool target) {
    if (target)
        std::printf("  %-8s %4d   reference %4d   target <= reference   holds %s\n", what, product,
                    reference, verdict(product <= reference));
    else
        std::printf("  %-8s %4d   reference %4d\n", what, product, reference);
}

void print_file_calls(const FileCalls& product, const FileCalls& reference, bool opens_target) {
    print_calls("opens", product.opens, reference.opens, opens_target);
    print_calls("reads", product.reads, reference.reads, true);
    std::printf("           (%ld bytes, reference %ld)\n", product.bytes_read,
                reference.bytes_read);
    print_calls("writes", product.writes, reference.writes, !opens_target);
    std::printf("           (%ld bytes, reference %ld)\n", product.bytes_written,
                reference.bytes_written);
    print_calls("stats", product.stats, reference.stats, false);
}

// embupdat's wall time and peak memory on a full users.dat against the
// reference pass, and its calls on users.dat, its new copy and the
// directory against the reference's.
void measure_update(int runs, const std::vector<Disk>& disks) {
    static Records records;
    fill_player_base(records.userbase);
    std::printf(
        "\nembupdat on a full users.dat (250 players), wall time on each disk and peak memory,\n"
        "%d pairs with the reference update:\n",
        runs);
    for (const Disk& disk : disks) {
        const fs::path directory = fresh_folder(disk, "update");
        const PairedFigure time = paired_figure(measure_pairs(
            runs, [&] { return time_update(embupdat, directory, records); },
            [&] { return time_update(reference_update, directory, records); }));
        print_time(("embupdat, " + disk.name).c_str(), time);
        if (&disk != &disks.front()) continue;
        const PeakMemory peak;
        const PairedFigure memory = paired_figure(measure_pairs(
            runs, [&] { return update_peak(embupdat, directory, records, peak); },
            [&] { return update_peak(reference_update, directory, records, peak); }));
        print_memory("peak memory", memory);
    }

    const fs::path directory = fresh_folder(disks.front(), "update-calls");
    const CountedFiles counted{directory, {"users.dat"}, true};
    write_game_file(directory, users_file(records.userbase));
    const std::optional<FileCalls> calls = count_file_calls(embupdat, counted);
    write_game_file(directory, users_file(records.userbase));
    const std::optional<FileCalls> reference_calls = count_file_calls(reference_update, counted);
    std::printf("\nembupdat's calls on users.dat, its new copy and the directory (strace):\n");
    if (!calls || !reference_calls) {
        std::printf("  strace is not installed (scripts/install-deps installs it)   holds %s\n",
                    verdict(false));
        return;
    }
    print_file_calls(*calls, *reference_calls, false);
}

// The keys of an edit of one field in a menu program, ending back at its
// main menu.
using EditKeys = void (*)(PtySession& session);

// embsetup: the general options editor, PCBOARD.SYS set to yes, back.
void edit_in_embsetup(PtySession& session) {
    session.wait_for_key_read(main_menu);
    session.send("g");
    session.wait_for_key_read({"General Options Editor", "What would you like to do?"});
    session.send("7");
    // The question is shown below the menu, which still names it.
    while (session.wait_for_key_read({"What would you like to do?"}) == 0) {
    }
    session.send("Y");
    session.wait_for_key_read({"Are you using PCBOARD.SYS?: Yes", "What would you like to do?"});
    session.send("r");
    session.wait_for_key_read(main_menu);
}

// The reference menu: its key 7 sets the same field and draws the menu again.
void edit_in_reference(PtySession& session) {
    session.wait_for_key_read(main_menu);
    session.send("7");
    while (session.wait_for_key_read(main_menu) == 0) {
    }
}

// The quit after the edit, from the moment that Q is sent to the end of
// the program.
double time_quit(const fs::path& program, EditKeys edit, const fs::path& directory,
                 Records& records) {
    write_game_files(directory, records);
    PtySession session(program, directory, terminal);
    edit(session);
    const Clock::time_point quit = Clock::now();
    session.send("q");
    if (session.wait_for_exit() != 0)
        throw SessionError(program.filename().string() + ": the quit failed");
    return milliseconds(session.ended() - quit);
}

// The calls on the seven files of the quit after the edit, from the read
// of the Q key on.
std::optional<FileCalls> quit_calls(const fs::path& program, EditKeys edit,
                                    const fs::path& directory, Records& records) {
    write_game_files(directory, records);
    ScratchDirectory log_directory("embrith-bench");
    const fs::path log = log_directory.path() / "trace";
    std::vector<std::string> command = strace_command(log);
    if (command.empty()) return std::nullopt;
    command.push_back(program.string());
    {
        PtySession session(command, directory, terminal, true);
        edit(session);
        session.send("q");
        if (session.wait_for_exit() != 0)
            throw SessionError(program.filename().string() + " under strace: the quit failed");
    }
    return count_calls(log, {directory, game_file_names},
                       [](const std::string& line) { return reads_key_from_terminal(line, 'q'); });
}

// embsetup's quit with one edited field, against a reference quit that
// looks at each file not edited and saves the edited one.
void measure_quit(int runs, const std::vector<Disk>& disks) {
    static Records records;
    fill_player_base(records.userbase);
    fill_weapons_and_monsters(records);
    std::printf(
        "\nThe quit, from the Q key on, after one edited field (config.dat's PCBOARD.SYS),\n"
        "%d pairs with the reference quit:\n",
        runs);
    for (const Disk& disk : disks) {
        const fs::path directory = fresh_folder(disk, "quit");
        const PairedFigure time = paired_figure(measure_pairs(
            runs, [&] { return time_quit(embsetup, edit_in_embsetup, directory, records); },
            [&] { return time_quit(reference_menu, edit_in_reference, directory, records); }));
        print_time(("quit, " + disk.name).c_str(), time);
    }

    const fs::path directory = fresh_folder(disks.front(), "quit-calls");
    const std::optional<FileCalls> calls =
        quit_calls(embsetup, edit_in_embsetup, directory, records);
    const std::optional<FileCalls> reference_calls =
        quit_calls(reference_menu, edit_in_reference, directory, records);
    std::printf(
        "\nThe quit's calls on the seven files and their new copies, from the read of the Q key"
        " on (strace):\n");
    if (!calls || !reference_calls) {
        std::printf("  strace is not installed (scripts/install-deps installs it)   holds %s\n",
                    verdict(false));
        return;
    }
    print_file_calls(*calls, *reference_calls, true);
}

// The world's tables listed and imported on each disk, embsetup against
// reference_tables.
void measure_tables(int runs, const std::vector<Disk>& disks) {
    const fs::path reference = fs::path(EMBRITH_BENCH_DIR) / "reference_tables";
    std::printf(
        "\nThe world's tables (sample world, 250 players), wall time on each disk, %d pairs\n"
        "with reference_tables:\n",
        runs);
    for (const Disk& disk : disks)
        for (const TablesFigure& figure :
             measure_world_tables(embsetup, reference, fresh_folder(disk, "tables"), runs))
            print_time((figure.label + ", " + disk.name).c_str(), figure.time);
}

// The figures against the reference programs, those of time on the two
// disks that a game directory may be on.
void measure_against_references(int runs) {
    const ScratchDirectory memory("embrith-bench", ScratchDirectory::Place::memory);
    const LoopDisk ext4(EMBRITH_BENCH_DIR, "game-disk");
    const std::vector<Disk> disks = {
        {on_tmpfs(memory.path()) ? "tmpfs" : "temporary folder", memory.path()},
        {ext4.mounted() ? "ext4" : "build disk", ext4.path()}};
    std::printf("\nThe game directories for the figures of time: %s (%s) and %s\n",
                disks.front().name.c_str(), memory.path().c_str(), ext4.description().c_str());
    measure_start_up(runs, disks);
    measure_update(runs, disks);
    measure_quit(runs, disks);
    measure_tables(runs, disks);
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
    for (const fs::path& program :
         {embsetup, embupdat, reference_menu, reference_update, run_measured}) {
        if (access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "embrith_bench: %s is not built\n", program.c_str());
            return 2;
        }
    }
    try {
        measure_redraws();
        measure_against_references(runs);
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
