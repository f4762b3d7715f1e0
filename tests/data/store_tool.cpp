// Runs one store operation on a game file in the current directory and prints
// what happened, so that a test can run it as another user:
//   store_tool load FILE         prints the outcome line, then the record's bytes
//   store_tool save FILE BYTE    fills the record with BYTE, saves it, prints the outcome
//   store_tool create FILE BYTE  fills the record with BYTE, creates the file, prints the outcome
// An outcome line is the outcome's name, followed by ": " and the error's
// message when there is one. With --failing fdatasync, fsync or close
// first, every call of that system call fails with EIO from just before the
// operation on (not before: the program's start closes files of its own).
#include <sys/syscall.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "data/records.h"
#include "data/store.h"
#include "tests/support/failing_call.h"
#include "tests/support/outcome_names.h"

namespace {

void print_outcome(const char* outcome, const std::optional<StoreError>& error) {
    if (error)
        std::printf("%s: %s\n", outcome, error->message().c_str());
    else
        std::printf("%s\n", outcome);
}

int usage() {
    std::fprintf(stderr,
                 "usage: store_tool [--failing fdatasync|fsync|close] "
                 "load FILE | save FILE BYTE | create FILE BYTE\n");
    return 2;
}

std::optional<long> call_number(const std::string& name) {
    if (name == "fdatasync") return SYS_fdatasync;
    if (name == "fsync") return SYS_fsync;
    if (name == "close") return SYS_close;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<long> failing_call;
    if (argc >= 3 && std::strcmp(argv[1], "--failing") == 0) {
        failing_call = call_number(argv[2]);
        if (!failing_call) return usage();
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) return usage();
    const std::string command = argv[1];
    static Records records;
    std::optional<GameFile> file;
    for (const GameFile& row : load_order(records))
        if (std::strcmp(row.name, argv[2]) == 0) file = row;
    if (!file) return usage();
    if (failing_call && !fail_every_call(*failing_call)) {
        std::perror("store_tool: seccomp");
        return 125;
    }

    if (command == "load" && argc == 3) {
        const bool is_config = file->name == std::string("config.dat");
        const LoadResult result = load_record(*file, [&] {
            if (is_config) set_new_configuration_defaults(records.configuration);
        });
        print_outcome(name_of(result.outcome), result.error);
        std::fwrite(file->record.data(), 1, file->record.size(), stdout);
        return 0;
    }
    if ((command == "save" || command == "create") && argc == 4) {
        std::memset(file->record.data(), static_cast<int>(std::strtol(argv[3], nullptr, 0)),
                    file->record.size());
        const SaveResult result =
            command == "save" ? save_record(*file, file->name) : create_record(*file);
        print_outcome(name_of(result.outcome), result.error);
        return 0;
    }
    return usage();
}
