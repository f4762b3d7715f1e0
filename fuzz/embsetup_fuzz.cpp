// libFuzzer target: the whole of embsetup on the scripted console, on seven
// data files and a key script that the input supplies.
//
// Input: up to eight parts separated by the four bytes "@@@@": users.dat,
// config.dat, monsters.dat, weapons.dat, armour.dat, converse.dat and
// clas.dat, then the key script. A file whose part is absent or empty is
// missing. The first byte of a file part says how the file is made from the
// bytes after it:
//   bits 0-1  0 missing; 1 those bytes as they are (any length);
//             2 those bytes, then zero bytes up to the record's size;
//             3 those bytes repeated up to the record's size
//   bit 2     with 2 and 3: 1000 bytes more than the record (a long file)
// The key script gives one key per byte. 0xFF starts an escape: the next
// byte b gives key 256 + b for b below 0x20 (arrows, function keys), end of
// input for 0x20 to 0x2F, SIGHUP for 0x30 to 0x3F, SIGTERM for 0x40 to 0x4F,
// a paste of the b - 0x50 bytes after it for 0x50 to 0x5F, Alt with the
// byte after it for 0x60, and the character key 0xFF otherwise. The script
// always ends with end of input, so every run ends.
//
// After each run: the program returned through the quit or the console's
// going away, with every file saved; the bytes that no part of embsetup may
// change are on disk as they were loaded; every file has the size the store
// gives it, with a long file's tail untouched; the reset deleted exactly its
// files; the cursor never left the screen. A violation traps.
#include <signal.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/whole_file.h"
#include "setup/program.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_console.h"

namespace {

constexpr std::string_view separator = "@@@@";
constexpr std::size_t long_file_extra = 1000;

struct FileSpec {
    const char* name;
    std::size_t size;
};

constexpr std::array<FileSpec, 7> game_files = {{{"users.dat", 36002},
                                                 {"config.dat", 98},
                                                 {"monsters.dat", 5100},
                                                 {"weapons.dat", 720},
                                                 {"armour.dat", 720},
                                                 {"converse.dat", 840},
                                                 {"clas.dat", 155}}};
constexpr std::size_t users = 0;
constexpr std::size_t config = 1;
constexpr std::size_t converse = 5;

// Byte ranges [begin, end) that embsetup never changes.
struct Range {
    std::size_t begin;
    std::size_t end;
};
// num_players and player_no; player_startatt; player_addatt and
// player_startdef; player_adddef.
constexpr Range users_fixed[] = {{0, 502}, {5502, 6002}, {6502, 7502}, {8002, 8502}};
// The reserved field; secwep1, secwep2, secarm1, secarm2.
constexpr Range config_fixed[] = {{4, 8}, {88, 96}};

// Files of the game beside the data files: the reset deletes message.7 and
// news.dat, and must leave the two others alone.
constexpr const char* deleted_by_reset[] = {"message.7", "news.dat"};
constexpr const char* never_deleted[] = {"message.07", "message.250"};
constexpr std::string_view bystander_content = "not a data file\n";

void check(bool holds) {
    if (!holds) __builtin_trap();
}

std::vector<std::string_view> split_input(std::string_view input) {
    std::vector<std::string_view> parts;
    while (parts.size() < game_files.size()) {
        const void* found = memmem(input.data(), input.size(), separator.data(), separator.size());
        if (!found) break;
        const auto length =
            static_cast<std::size_t>(static_cast<const char*>(found) - input.data());
        parts.push_back(input.substr(0, length));
        input.remove_prefix(length + separator.size());
    }
    parts.push_back(input);
    return parts;
}

// The file's content as its part describes it; false for a missing file.
bool file_content(std::string_view part, std::size_t record_size, std::string& content) {
    content.clear();
    if (part.empty()) return false;
    const auto mode = static_cast<unsigned char>(part[0]);
    const std::string_view bytes = part.substr(1);
    const std::size_t full = record_size + ((mode & 4) ? long_file_extra : 0);
    switch (mode & 3) {
        case 0:
            return false;
        case 1:
            content = bytes;
            return true;
        case 2:
            content = bytes.substr(0, full);
            content.resize(full, '\0');
            return true;
        default:
            if (bytes.empty()) {
                content.assign(full, '\0');
            } else {
                while (content.size() < full) content.append(bytes);
                content.resize(full);
            }
            return true;
    }
}

// The scripted console, checking at every key read that the cursor is on
// the screen.
class CheckedConsole : public ScriptedConsole {
  public:
    void check_cursor() const {
        const Screen& s = screen();
        check(s.rows() == test_rows);
        check(s.cursor_x() >= 0 && s.cursor_x() < Screen::columns);
        check(s.cursor_y() >= 0 && s.cursor_y() < s.rows());
    }

  protected:
    ConsoleInput next_input() override {
        check_cursor();
        return ScriptedConsole::next_input();
    }
};

void push_script(ScriptedConsole& console, std::string_view script) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const auto byte = static_cast<unsigned char>(script[i]);
        if (byte != 0xFF || i + 1 == script.size()) {
            console.push_key(byte);
            continue;
        }
        const auto b = static_cast<unsigned char>(script[++i]);
        if (b < 0x20) {
            console.push_key(key_first_special + b);
        } else if (b < 0x30) {
            break;
        } else if (b < 0x40) {
            console.push_signal(SIGHUP);
            break;
        } else if (b < 0x50) {
            console.push_signal(SIGTERM);
            break;
        } else if (b < 0x60) {
            const std::string_view pasted = script.substr(i + 1, b - 0x50u);
            console.push_paste(pasted);
            i += pasted.size();
        } else if (b == 0x60 && i + 1 < script.size()) {
            console.push_key(key_alt | static_cast<unsigned char>(script[++i]));
        } else {
            console.push_key(0xFF);
        }
    }
    console.push_end_of_input();
}

// The byte the record held after the load: the file's, or zero beyond its
// end or for a file that was missing (created as zeros; config.dat's
// defaults are zero in its fixed ranges too).
unsigned char loaded_byte(const std::string& loaded, std::size_t offset) {
    return offset < loaded.size() ? static_cast<unsigned char>(loaded[offset]) : 0;
}

void check_fixed(const std::string& loaded, const std::string& saved,
                 std::span<const Range> ranges) {
    for (const Range& range : ranges)
        for (std::size_t offset = range.begin; offset < range.end; ++offset)
            check(static_cast<unsigned char>(saved[offset]) == loaded_byte(loaded, offset));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts =
        split_input({reinterpret_cast<const char*>(data), size});

    ScratchDirectory directory("embrith-fuzz", ScratchDirectory::Place::memory);
    directory.enter();
    std::array<std::string, game_files.size()> loaded;
    std::array<bool, game_files.size()> existed{};
    for (std::size_t i = 0; i < game_files.size(); ++i) {
        const std::string_view part = i < parts.size() ? parts[i] : std::string_view{};
        existed[i] = file_content(part, game_files[i].size, loaded[i]);
        if (existed[i]) write_whole_file(game_files[i].name, loaded[i]);
    }
    for (const char* name : deleted_by_reset) write_whole_file(name, bystander_content);
    for (const char* name : never_deleted) write_whole_file(name, bystander_content);

    CheckedConsole console;
    push_script(console, parts.size() == game_files.size() + 1 ? parts.back() : std::string_view{});
    auto records = std::make_unique<Records>();
    RunReport report;
    try {
        report = run_embsetup(console, *records);
    } catch (...) {
        // Any exception is a fault; above all ScriptRanOut, thrown when the
        // program asked for a key past the end of input.
        __builtin_trap();
    }
    console.check_cursor();
    // Every file here is an ordinary, writable file: nothing may fail.
    check(report.exit_status == 0);

    std::string bystander;
    // Every file here can be deleted: the reset ran when news.dat is gone.
    const bool reset_ran = !read_whole_file("news.dat", bystander);
    std::string saved;
    for (std::size_t i = 0; i < game_files.size(); ++i) {
        const FileSpec& file = game_files[i];
        if (!read_whole_file(file.name, saved)) {
            // Only converse.dat may be gone, and only after the reset.
            check(i == converse && reset_ran);
            continue;
        }
        // A converse.dat that the reset deleted comes back at its record's size.
        const bool recreated = i == converse && reset_ran;
        const std::size_t was = existed[i] && !recreated ? loaded[i].size() : 0;
        check(saved.size() == std::max(was, file.size));
        if (was > file.size)
            check(std::string_view(saved).substr(file.size) ==
                  std::string_view(loaded[i]).substr(file.size));
        if (i == users) check_fixed(loaded[i], saved, users_fixed);
        if (i == config) check_fixed(loaded[i], saved, config_fixed);
    }

    for (const char* name : deleted_by_reset) check(read_whole_file(name, bystander) != reset_ran);
    for (const char* name : never_deleted)
        check(read_whole_file(name, bystander) && bystander == bystander_content);
    return 0;
}
