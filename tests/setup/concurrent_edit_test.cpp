// embsetup as a real process while another program (the game on another
// node) writes the same files: at Q each file is merged field by field with
// what is on disk now, and the operator's edits win.
#include <gtest/gtest.h>

#include <string>

#include "tests/setup/real_run.h"

using namespace real_run;

namespace {

constexpr std::size_t player_name = 10502;   // char[250][36]
constexpr std::size_t player_hands = 32502;  // uint32[250]
constexpr std::size_t name_width = 36;

// The player editor on slot 0, its gold in hand set to 777, back at the menu.
void set_gold_of_player_0(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump() << tmux.error_output();
    tmux.send_text("P");
    ASSERT_TRUE(tmux.wait_for_row(3, "Current Player Number: 0")) << tmux.dump();
    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_text("New gold in hands?")) << tmux.dump();
    tmux.send_text("777\r");
    ASSERT_TRUE(tmux.wait_for_text("<Q> Gold in Hands: 777")) << tmux.dump();
    tmux.send_text("-");
    ASSERT_TRUE(tmux.wait_for_row(1, menu_title)) << tmux.dump();
}

TEST(ConcurrentEdit, ChangesMadeMeanwhileAreMergedAndTheSessionsEditsWin) {
    GameDir dir;
    write_game(dir.path());
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    set_gold_of_player_0(tmux);

    // Meanwhile the game renames player 1 and gives player 0 other gold.
    Bytes written = read_file(dir / "users.dat");
    put_text(written, player_name + name_width, "Newcomer");
    put_u32(written, player_hands, 5);
    write_file(dir / "users.dat", written);

    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(),
              "embsetup: users.dat: saved (1 field changed); changed by another program while "
              "open; merged, keeping your edits (1 of its changes overwritten)\n");
    Bytes expected = written;
    put_u32(expected, player_hands, 777);
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

TEST(ConcurrentEdit, WithoutAnotherWriterTheFileIsTheSessionsImage) {
    GameDir dir;
    write_game(dir.path());
    const Bytes before = read_file(dir / "users.dat");
    TmuxSession tmux(embsetup_command(false), {dir.path()});
    set_gold_of_player_0(tmux);

    tmux.send_text("Q");
    ASSERT_TRUE(tmux.wait_for_exit()) << tmux.dump();
    EXPECT_EQ(tmux.exit_status(), 0);
    EXPECT_EQ(tmux.error_output(), "embsetup: users.dat: saved (1 field changed)\n");
    Bytes expected = before;
    put_u32(expected, player_hands, 777);
    EXPECT_EQ(read_file(dir / "users.dat"), expected);
}

}  // namespace
