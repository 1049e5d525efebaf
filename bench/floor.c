/* floor: the least work a program of fsm2cpp's shape can do. It reads all of standard input
 * and writes two files of the given sizes through buffered stdio, and nothing else, so its time
 * is the cost of the process, the input and the output alone.
 *
 *   floor IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME HEADER_BYTES < input */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char input[8192];
static char block[8192]; /* what the files are filled with: the input's first block */

static FILE* create(const char* name) {
    FILE* file = fopen(name, "w");
    if (file == NULL) {
        perror(name);
        exit(1);
    }
    return file;
}

static void fill(FILE* file, const char* name, long long size) {
    while (size > 0) {
        size_t length = size < (long long)sizeof block ? (size_t)size : sizeof block;
        if (fwrite(block, 1, length, file) != length)
            break;
        size -= (long long)length;
    }
    if (ferror(file) || fclose(file) != 0) {
        perror(name);
        exit(1);
    }
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fputs("usage: floor IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME HEADER_BYTES\n",
              stderr);
        return 2;
    }
    size_t count;
    int first = 1;
    while ((count = fread(input, 1, sizeof input, stdin)) > 0) {
        if (first)
            memcpy(block, input, count);
        first = 0;
    }
    if (ferror(stdin)) {
        perror("standard input");
        return 1;
    }
    /* fsm2cpp's order: create the implementation file, create, write and close the header,
     * then write and close the implementation file. */
    FILE* implementation = create(argv[1]);
    FILE* header = create(argv[3]);
    fill(header, argv[3], atoll(argv[4]));
    fill(implementation, argv[1], atoll(argv[2]));
    return 0;
}
