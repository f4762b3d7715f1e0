// A save past the file size limit (ulimit -f) as a real process: the write
// fails as any write does, the file stays as it was, no new copy is left
// behind, and the message names the limit; the program is not killed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_offsets.h"
#include "tests/support/game_dir.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

// The program's run with files of at most 10240 bytes (20 blocks of 512).
ProcessResult limited(const fs::path& dir, const std::string& program,
                      const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> words = {"-c", "ulimit -f 20 && exec \"$0\" \"$@\"",
                                      built_program(program).string()};
    words.insert(words.end(), args.begin(), args.end());
    ProcessOptions options;
    options.directory = dir;
    options.input = input;
    return run_process("/bin/sh", words, options);
}

TEST(FileSizeLimit, ASaveThatRunsIntoItFailsAndKeepsTheFile) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"embupdat", {}, ""},
        {"embsetup", {"--import", "players"}, "slot\tplayer_hands\n0\t77\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GameDir dir;
        Bytes users = patterned(users_size, 4);
        put(users, i16_at(users_at::player_addatt, 1));
        write_file(dir / "users.dat", users);

        const ProcessResult result = limited(dir.path(), c.program, c.args, c.input);

        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.err.find("users.dat: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("File too large (past the file size limit, ulimit -f)"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(read_file(dir / "users.dat"), users);
        for (const std::string& name : entry_names(dir.path()))
            EXPECT_FALSE(name.starts_with(".users.dat")) << name;
    }
}

}  // namespace
