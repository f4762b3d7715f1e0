// libFuzzer target: embupdat's load, update pass and save on a users.dat
// whose bytes are the input (any length).
//
// After each run the file written must hold, for every slot s, player_att
// (6002 + 2s) = player_att + player_addatt (6502 + 2s) + player_startatt
// (5502 + 2s) modulo 2^16, both amounts 0, and every other byte as loaded:
// the file's own, zero beyond the end of a short file, and a long file's
// tail untouched. A violation traps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/store.h"
#include "fuzz/whole_file.h"
#include "tests/support/scratch_directory.h"
#include "update/update_pass.h"

namespace {

constexpr std::size_t users_size = 36002;
constexpr std::size_t startatt = 5502;
constexpr std::size_t att = 6002;
constexpr std::size_t addatt = 6502;
constexpr std::size_t slots = 250;

void check(bool holds) {
    if (!holds) __builtin_trap();
}

uint16_t loaded_u16(std::string_view loaded, std::size_t offset) {
    const auto byte = [&](std::size_t o) {
        return o < loaded.size() ? static_cast<unsigned char>(loaded[o]) : 0u;
    };
    return static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
}

// What the pass must leave at offset: the new strength, a cleared amount,
// or the byte as loaded.
unsigned char expected_byte(std::string_view loaded, std::size_t offset) {
    if (offset >= startatt && offset < addatt + 2 * slots) {
        const std::size_t field = offset < att ? startatt : offset < addatt ? att : addatt;
        if (field != att) return 0;
        const std::size_t slot_offset = offset & ~std::size_t{1};
        const std::size_t s = (slot_offset - att) / 2;
        const auto sum = static_cast<uint16_t>(loaded_u16(loaded, att + 2 * s) +
                                               loaded_u16(loaded, addatt + 2 * s) +
                                               loaded_u16(loaded, startatt + 2 * s));
        return static_cast<unsigned char>(offset == slot_offset ? sum & 0xFF : sum >> 8);
    }
    return offset < loaded.size() ? static_cast<unsigned char>(loaded[offset]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view loaded(reinterpret_cast<const char*>(data), size);
    ScratchDirectory directory("embrith-fuzz", ScratchDirectory::Place::memory);
    directory.enter();
    write_whole_file("users.dat", loaded);

    static Userbase userbase;
    userbase = Userbase{};
    const GameFile file = users_file(userbase);
    const LoadResult load = load_record(file);
    check(load.outcome == LoadOutcome::loaded && !load.error);
    update_pass(userbase);
    const SaveResult save = save_record(file, load.name);
    // A file that the pass leaves as it was is not written again.
    check((save.outcome == SaveOutcome::saved || save.outcome == SaveOutcome::unchanged) &&
          !save.error);

    std::string saved;
    check(read_whole_file("users.dat", saved));
    check(saved.size() == std::max(size, users_size));
    for (std::size_t offset = 0; offset < users_size; ++offset)
        check(static_cast<unsigned char>(saved[offset]) == expected_byte(loaded, offset));
    if (size > users_size)
        check(std::string_view(saved).substr(users_size) == loaded.substr(users_size));
    return 0;
}
