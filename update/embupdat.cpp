// embupdat: folds each player's two strength amounts into the player's
// strength, for all 250 slots of users.dat in the current directory.
#include <cstdio>

#include "data/command_line.h"
#include "data/store.h"
#include "update/update_pass.h"

namespace {

// Ends the progress line and hands it to standard output before the error
// goes to standard error, so that a log of both streams reads line by line.
void report(const StoreError& error) {
    std::printf("\n");
    std::fflush(stdout);
    std::fprintf(stderr, "embupdat: %s\n", error.message().c_str());
}

int update_users() {
    static Userbase userbase{};
    const GameFile file = users_file(userbase);

    std::printf("\n\nPlease wait... Processing...");
    std::fflush(stdout);
    const LoadResult loaded = load_record(file);
    // A file whose content could not be read is never written over.
    if (loaded.outcome == LoadOutcome::failed) {
        report(*loaded.error);
        std::fprintf(stderr, "embupdat: %s: not written, since it could not be read\n",
                     loaded.name.c_str());
        return 1;
    }
    update_pass(userbase);
    const SaveResult saved = save_record(file, loaded.name);
    if (saved.error) {
        report(*saved.error);
        return 1;
    }
    std::printf("\nUpdate is finished!\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status =
            handle_command_line(argc, argv, embupdat_info).exit_status)
        return *status;
    return close_standard_output("embupdat", update_users());
}
