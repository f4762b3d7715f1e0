// The least that a setup program can do before its main menu, as a yardstick
// for embsetup's start-up time and memory: read the seven data files whole
// (creating a missing one), then draw the 14-row main menu with ncurses and
// wait for keys until Q.
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

unsigned char userbase[36002];
unsigned char configuration[98];
unsigned char monsters[5100];
unsigned char weapon[720];
unsigned char armour[720];
unsigned char converse[840];
unsigned char clas[155];

void load(const char* name, unsigned char* record, size_t size, int first_mode) {
    int fd = open(name, first_mode);
    if (fd < 0) {
        fd = open(name, O_RDWR | O_CREAT, 0666);
        if (fd >= 0 && write(fd, record, size) < 0) size = 0;
    } else if (read(fd, record, size) < 0) {
        size = 0;
    }
    if (fd >= 0) close(fd);
}

}  // namespace

int main() {
    load("users.dat", userbase, sizeof userbase, O_RDONLY);
    load("config.dat", configuration, sizeof configuration, O_RDONLY);
    load("monsters.dat", monsters, sizeof monsters, O_RDONLY);
    load("weapons.dat", weapon, sizeof weapon, O_RDONLY);
    load("armour.dat", armour, sizeof armour, O_RDONLY);
    load("converse.dat", converse, sizeof converse, O_RDWR);
    load("clas.dat", clas, sizeof clas, O_RDONLY);

    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    addstr("E M B S E T U P\n");
    addstr("Embrith Setup and Editor Program\n\n");
    addstr("<A>rmour Editor\n");
    addstr("<B>ar Conversation Editor\n");
    addstr("<C>lass Editor\n");
    addstr("<G>eneral Options\n");
    addstr("<M>onster Editor\n");
    addstr("<P>layer Editor\n");
    addstr("<W>eapon Editor\n");
    addstr("<R>ESET PLAYER BASE\n");
    addstr("<Q>uit to DOS\n\n");
    addstr("What will you do? ");
    for (int key = getch(); key != 'q' && key != 'Q' && key != ERR; key = getch()) {
    }
    endwin();
    return 0;
}
