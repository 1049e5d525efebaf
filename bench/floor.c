/* floor: the least work a program of fsm2cpp's shape can do. It reads all of standard input
 * and writes two files of the given sizes, and nothing else, so its time is the cost of the
 * process, the input and the output alone: by default with read and write in blocks of 64 KiB;
 * with --stdio through buffered stdio in blocks of 8 KiB, which on Linux writes 4 KiB a call
 * (the floor of fsm2cpp's tables up to 1.2.0).
 *
 *   floor [--stdio] IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME HEADER_BYTES < input */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BLOCK = 65536, STDIO_BLOCK = 8192 };

static char input[BLOCK];
static char block[BLOCK]; /* what the files are filled with: the input's first block */
static size_t blockSize = BLOCK;

static void fail(const char* name) {
    perror(name);
    exit(1);
}

static void readInput(int viaStdio) {
    int first = 1;
    for (;;) {
        size_t count;
        if (viaStdio) {
            count = fread(input, 1, blockSize, stdin);
            if (count == 0 && ferror(stdin))
                fail("standard input");
        } else {
            ssize_t got = read(0, input, blockSize);
            if (got < 0)
                fail("standard input");
            count = (size_t)got;
        }
        if (count == 0)
            return;
        if (first)
            memcpy(block, input, count);
        first = 0;
    }
}

/* One file: created with fopen's "w" (or open's O_TRUNC), filled, closed. */
struct File {
    const char* name;
    FILE* stream; /* --stdio */
    int descriptor;
};

static struct File create(const char* name, int viaStdio) {
    struct File file = {name, NULL, -1};
    if (viaStdio)
        file.stream = fopen(name, "w");
    else
        file.descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file.stream == NULL && file.descriptor < 0)
        fail(name);
    return file;
}

static void fill(struct File file, long long size) {
    while (size > 0) {
        size_t length = size < (long long)blockSize ? (size_t)size : blockSize;
        if (file.stream != NULL) {
            if (fwrite(block, 1, length, file.stream) != length)
                fail(file.name);
        } else {
            ssize_t written = write(file.descriptor, block, length);
            if (written < 0)
                fail(file.name);
            length = (size_t)written;
        }
        size -= (long long)length;
    }
    if (file.stream != NULL ? fclose(file.stream) != 0 : close(file.descriptor) != 0)
        fail(file.name);
}

int main(int argc, char** argv) {
    int viaStdio = argc == 6 && strcmp(argv[1], "--stdio") == 0;
    if (argc != 5 + viaStdio) {
        fputs("usage: floor [--stdio] IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME "
              "HEADER_BYTES\n",
              stderr);
        return 2;
    }
    char** names = argv + 1 + viaStdio;
    if (viaStdio)
        blockSize = STDIO_BLOCK;
    readInput(viaStdio);
    /* fsm2cpp's order: create the implementation file, create, write and close the header,
     * then write and close the implementation file. */
    struct File implementation = create(names[0], viaStdio);
    struct File header = create(names[2], viaStdio);
    fill(header, atoll(names[3]));
    fill(implementation, atoll(names[1]));
    return 0;
}
