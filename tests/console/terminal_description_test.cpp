// The terminal's description as read from the installed terminfo database.
#include "console/terminal_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

// vt52 writes each coordinate plus 32 as one raw byte (%c), so column 100
// is the byte 0x84, which no 8-bit control conversion may touch.
TEST(TerminalDescription, ACursorAddressKeepsTheRawBytesOfItsCoordinates) {
    const int null_fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(null_fd, 0);
    const TerminalDescription vt52 = read_terminal_description("vt52", null_fd);
    EXPECT_EQ(vt52.drawing.cursor_address(100, 0), std::string("\x1bY\x20\x84"));
    EXPECT_EQ(vt52.drawing.cursor_address(0, 23), std::string("\x1bY\x37\x20"));
    release_terminal_description();
    close(null_fd);
}

}  // namespace
