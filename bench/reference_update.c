/* The least that the update pass can cost, as a yardstick for embupdat: one
   read of users.dat, the pass over the 250 slots, one write back. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

enum { size = 36002, slots = 250, startatt = 5502, att = 6002, addatt = 6502 };

static unsigned char userbase[size];

static int16_t get(int offset) {
    return (int16_t)(uint16_t)(userbase[offset] | userbase[offset + 1] << 8);
}

static void put(int offset, int16_t value) {
    userbase[offset] = (unsigned char)((uint16_t)value & 0xff);
    userbase[offset + 1] = (unsigned char)((uint16_t)value >> 8);
}

int main(void) {
    int fd = open("users.dat", O_RDONLY);
    if (fd < 0) {
        fd = open("users.dat", O_RDWR | O_CREAT, 0666);
        if (fd >= 0 && write(fd, userbase, size) != size) return 1;
    } else if (read(fd, userbase, size) < 0) {
        return 1;
    }
    if (fd >= 0) close(fd);

    printf("\n\nPlease wait... Processing...");
    fflush(stdout);
    for (int s = 0; s < slots; ++s) {
        put(att + 2 * s, (int16_t)(get(att + 2 * s) + get(addatt + 2 * s) + get(startatt + 2 * s)));
        put(addatt + 2 * s, 0);
        put(startatt + 2 * s, 0);
    }
    printf("\nUpdate is finished!\n");

    fd = open("users.dat", O_WRONLY);
    if (fd < 0 || write(fd, userbase, size) != size) return 1;
    return close(fd) == 0 ? 0 : 1;
}
