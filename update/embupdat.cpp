// embupdat: folds each player's two strength amounts into the player's
// strength, for all 250 slots of users.dat in the current directory.
#include <cstdio>

#include "data/command_line.h"
#include "data/store.h"
#include "update/update_pass.h"

namespace {

void report(const StoreError& error) {
    std::fprintf(stderr, "embupdat: %s\n", error.message().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = handle_command_line(argc, argv, embupdat_info))
        return *status;
    static Userbase userbase{};
    const GameFile file = users_file(userbase);

    const LoadResult loaded = load_record(file);
    if (loaded.error) report(*loaded.error);

    std::printf("\n\nPlease wait... Processing...");
    std::fflush(stdout);
    update_pass(userbase);

    // A file whose content could not be read is never written over.
    if (loaded.outcome == LoadOutcome::failed) {
        std::printf("\n");
        report({loaded.error->file, 0, "not written, since it could not be read"});
        return 1;
    }
    const SaveResult saved = save_record(file, loaded.name);
    if (saved.error) {
        std::printf("\n");
        std::fflush(stdout);
        report(*saved.error);
        return 1;
    }
    std::printf("\nUpdate is finished!\n");
    return 0;
}
