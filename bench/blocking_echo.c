/* blocking_echo: the least a program can do in the benchmark's place, and so the floor its
 * figures are read against. It shows the prompt's text, puts the terminal in raw mode and
 * then only blocks in read: each byte is echoed (a Backspace as the blank-over that takes a
 * character back) and Esc ends it with the terminal as it was. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
    static const char prompt[] = "\x1b[H\x1b[2JType a .PCX file name:\r\n";
    struct termios saved, raw;
    char byte;
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    if (write(1, prompt, strlen(prompt)) < 0) return 1;
    while (read(0, &byte, 1) == 1 && byte != '\x1b') {
        const char* echo = byte == '\x7f' ? "\b \b" : &byte;
        if (write(1, echo, byte == '\x7f' ? 3 : 1) < 0) break;
    }
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
