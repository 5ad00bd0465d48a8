/* The limit for a decode of a picture (picturebench sets hdrvue -n --check beside it): the
 * least any program that looks at every byte of a file does, the whole file read into memory
 * at once and one memchr pass over it. It prints how many bytes 0x0C (the 256-colour palette's
 * marker) the file holds, so that the pass is not left out.
 *
 *   read_limit FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    struct stat status;
    int file = argc == 2 ? open(argv[1], O_RDONLY) : -1;
    if (file < 0 || fstat(file, &status) != 0) {
        perror("read_limit");
        return 1;
    }
    size_t size = (size_t)status.st_size, got = 0;
    unsigned char* bytes = malloc(size ? size : 1);
    while (bytes && got < size) {
        ssize_t part = read(file, bytes + got, size - got);
        if (part <= 0) break;
        got += (size_t)part;
    }
    if (!bytes || got < size) {
        fprintf(stderr, "read_limit: %s: not read\n", argv[1]);
        return 1;
    }
    size_t markers = 0;
    for (const unsigned char* at = bytes; (at = memchr(at, 0x0C, size - (size_t)(at - bytes))) != NULL; at++)
        markers++;
    printf("%zu\n", markers);
    free(bytes);
    return 0;
}
