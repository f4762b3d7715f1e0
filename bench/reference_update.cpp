// The least that the update pass can cost with embupdat's guarantees, as
// its yardstick: under the directory's exclusive lock, one read of
// users.dat, the pass over the 250 slots, and a save recorded in the
// history first (reference_save.h).
#include <sys/file.h>

#include <cstdint>
#include <cstdio>

#include "bench/reference_save.h"

namespace {

enum { size = 36002, slots = 250, startatt = 5502, att = 6002, addatt = 6502 };

int16_t get(const std::vector<unsigned char>& bytes, int offset) {
    return static_cast<int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

void put(std::vector<unsigned char>& bytes, int offset, int value) {
    bytes[offset] = static_cast<unsigned char>(value & 0xff);
    bytes[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

int main() {
    std::printf("\n\nPlease wait... Processing...");
    std::fflush(stdout);
    const DirectoryFlock lock(LOCK_EX);
    GameFileRead users;
    if (!read_game_file("users.dat", size, users, ReadFor::save) || users.bytes.size() != size)
        return 1;
    std::vector<unsigned char> updated = users.bytes;
    for (int s = 0; s < slots; ++s) {
        put(updated, att + 2 * s,
            get(updated, att + 2 * s) + get(updated, addatt + 2 * s) +
                get(updated, startatt + 2 * s));
        put(updated, addatt + 2 * s, 0);
        put(updated, startatt + 2 * s, 0);
    }
    ReferenceHistory history;
    if (updated != users.bytes && !save_with_history(history, users, updated)) return 1;
    std::printf("\nUpdate is finished!\n");
    return 0;
}
