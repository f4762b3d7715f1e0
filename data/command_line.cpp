#include "data/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef EMBRITH_VERSION
#error "EMBRITH_VERSION is set by the build"
#endif

const ProgramInfo embsetup_info{
    "embsetup",
    "Edit the players, monsters, weapons, armours, classes, bar conversation and\n"
    "settings of the Embrith game in full-screen editors, or reset its player base.\n",
    "It works on the seven data files in the current directory, creating any that\n"
    "is missing, and writes every change back when you quit.\n"};

const ProgramInfo embupdat_info{
    "embupdat",
    "Update the Embrith player base: add each player's two pending strength amounts\n"
    "to the player's strength, for all 250 player slots, and set them to zero.\n",
    "It works on users.dat in the current directory, creating it if it is missing.\n"};

namespace {

void print_help(const ProgramInfo& program) {
    std::printf("Usage: %s [--help | --version]\n", program.name);
    std::fputs(program.purpose, stdout);
    std::fputs(program.works_on, stdout);
    std::printf(
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n");
}

}  // namespace

std::optional<int> handle_command_line(int argc, const char* const* argv,
                                       const ProgramInfo& program) {
    const char* action = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "%s: unrecognized argument '%s'\n", program.name, argv[i]);
            std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name);
            return 2;
        }
        if (!action) action = argv[i];
    }
    if (!action) return std::nullopt;
    if (std::strcmp(action, "--help") == 0)
        print_help(program);
    else
        std::printf("%s %s\n", program.name, EMBRITH_VERSION);
    return close_standard_output(program.name, 0);
}

int close_standard_output(const char* program, int status) {
    const bool failed_before = std::ferror(stdout) != 0;
    errno = 0;
    const bool close_failed = std::fclose(stdout) != 0;
    if (!failed_before && !close_failed) return status;
    // A write that failed earlier and left nothing for the close to retry
    // has no errno of its own any more.
    if (close_failed && errno != 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    else
        std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
