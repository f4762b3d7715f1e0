// The least that a setup program can do with embsetup's guarantees, as a
// yardstick for its start-up, its memory and its quit: under the
// directory's shared lock, one read of each of the seven data files; the
// 14-row main menu drawn through the terminfo database; the key 7 sets
// config.dat's PCBOARD.SYS field, as one edited field. Q quits: under the
// exclusive lock, a stat of each file not edited to see that it is still
// the one loaded, and the edited one read again, merged with what changed
// there since the load and saved, recorded in the history first
// (reference_save.h).
#include <stdio.h>  // term.h needs it first
#include <sys/file.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "bench/reference_save.h"

namespace {

struct DataFile {
    const char* name;
    std::size_t size;
    GameFileRead loaded;
};

// In the order of the load.
std::array<DataFile, 7> files = {{{"users.dat", 36002, {}},
                                  {"config.dat", 98, {}},
                                  {"monsters.dat", 5100, {}},
                                  {"weapons.dat", 720, {}},
                                  {"armour.dat", 720, {}},
                                  {"converse.dat", 840, {}},
                                  {"clas.dat", 155, {}}}};
DataFile& configuration = files[1];
constexpr std::size_t pcboard_offset = 96;

constexpr const char* menu =
    "E M B S E T U P\n"
    "Embrith Setup and Editor Program\n\n"
    "<A>rmour Editor\n"
    "<B>ar Conversation Editor\n"
    "<C>lass Editor\n"
    "<G>eneral Options\n"
    "<M>onster Editor\n"
    "<P>layer Editor\n"
    "<W>eapon Editor\n"
    "<R>ESET PLAYER BASE\n"
    "<Q>uit to DOS\n\n"
    "What will you do? ";

void draw_menu() {
    if (const char* clear = tigetstr("clear"); clear && clear != reinterpret_cast<char*>(-1))
        putp(clear);
    std::fputs(menu, stdout);
    std::fflush(stdout);
}

// Where another program changed the file since the load, its bytes win
// except where this run edited them.
std::vector<unsigned char> merged(const std::vector<unsigned char>& loaded,
                                  const std::vector<unsigned char>& edited,
                                  const std::vector<unsigned char>& current) {
    std::vector<unsigned char> result = current;
    result.resize(edited.size());
    for (std::size_t i = 0; i < edited.size(); ++i)
        if (i >= current.size() || (i < loaded.size() && edited[i] != loaded[i]))
            result[i] = edited[i];
    return result;
}

bool quit(const std::vector<unsigned char>& edited_configuration) {
    const DirectoryFlock lock(LOCK_EX);
    bool saved = true;
    for (const DataFile& file : files) {
        if (&file != &configuration || edited_configuration == file.loaded.bytes) {
            unchanged_since_read(file.loaded);
            continue;
        }
        GameFileRead current;
        if (!read_game_file(file.name, file.size, current, ReadFor::save)) return false;
        const std::vector<unsigned char> content =
            merged(file.loaded.bytes, edited_configuration, current.bytes);
        if (content == current.bytes) continue;
        ReferenceHistory history;
        saved = save_with_history(history, current, content);
    }
    return saved;
}

}  // namespace

int main() {
    {
        const DirectoryFlock lock(LOCK_SH);
        for (DataFile& file : files)
            if (!read_game_file(file.name, file.size, file.loaded)) return 1;
    }
    std::vector<unsigned char> edited_configuration = configuration.loaded.bytes;
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) return 1;
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios keys = saved;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys);
    draw_menu();
    for (char key = 0; read(STDIN_FILENO, &key, 1) == 1 && key != 'q' && key != 'Q';) {
        if (key == '7' && edited_configuration.size() > pcboard_offset + 1) {
            edited_configuration[pcboard_offset] = 1;
            edited_configuration[pcboard_offset + 1] = 0;
            draw_menu();
        }
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    const bool saved_all = quit(edited_configuration);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    return saved_all ? 0 : 1;
}
