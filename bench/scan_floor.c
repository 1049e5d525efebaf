/* scan_floor: the least work a one-pass compiler of fsm2cpp's shape does on one core beyond the
 * floor. It reads all of standard input into memory in blocks of 64 KiB, finds every word (a
 * run of bytes above the space) and mixes each of its bytes into a hash, and writes two files
 * of the given sizes in blocks of 64 KiB, composed as a writer of generated code composes them:
 * the input's words one after another as the scan finds them (from the first again when the
 * files need more), each followed by a fixed piece of text. It looks no name up and keeps no
 * record: fsm2cpp does at least this much work, and more.
 *
 *   scan_floor IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME HEADER_BYTES < input */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BLOCK = 65536 };

static const char glue[] = "State::instance() );\n}\nvoid BenchState::";

/* Where the scan stands in the text, and the hash of the words scanned so far. */
struct Cursor {
    const char* text;
    size_t size;
    size_t at;
    uint64_t hash;
};

static void fail(const char* name) {
    perror(name);
    exit(1);
}

static char* readInput(size_t* size) {
    size_t capacity = BLOCK;
    char* text = malloc(capacity);
    *size = 0;
    for (;;) {
        if (text == NULL)
            fail("memory");
        if (capacity - *size < BLOCK)
            text = realloc(text, capacity *= 2);
        if (text == NULL)
            fail("memory");
        ssize_t got = read(0, text + *size, BLOCK);
        if (got < 0)
            fail("standard input");
        if (got == 0)
            return text;
        *size += (size_t)got;
    }
}

/* The next word, its bytes mixed into the hash; after the last word the first again. Returns
 * the word's length, 0 for a text without words. */
static size_t nextWord(struct Cursor* cursor, const char** word) {
    for (int pass = 0; pass < 2; ++pass) {
        size_t i = cursor->at;
        while (i < cursor->size && (unsigned char)cursor->text[i] <= ' ')
            ++i;
        size_t first = i;
        for (; i < cursor->size && (unsigned char)cursor->text[i] > ' '; ++i)
            cursor->hash = (cursor->hash ^ (unsigned char)cursor->text[i]) * 0x100000001b3ull;
        cursor->at = i;
        if (i > first) {
            *word = cursor->text + first;
            return i - first;
        }
        cursor->at = 0;
    }
    return 0;
}

/* The file, size bytes long, composed of the words from the cursor on, each with the glue. */
static void compose(const char* name, long long size, struct Cursor* cursor) {
    static char buffer[BLOCK];
    size_t used = 0;
    int descriptor = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0)
        fail(name);
    while (size > 0) {
        const char* pieces[2] = {NULL, glue};
        size_t lengths[2] = {nextWord(cursor, &pieces[0]), sizeof glue - 1};
        for (int k = 0; k < 2 && size > 0; ++k) {
            size_t left = lengths[k] < (size_t)size ? lengths[k] : (size_t)size;
            size -= (long long)left;
            for (const char* from = pieces[k]; left > 0;) {
                if (used == BLOCK) {
                    if (write(descriptor, buffer, used) != (ssize_t)used)
                        fail(name);
                    used = 0;
                }
                size_t length = left < BLOCK - used ? left : BLOCK - used;
                memcpy(buffer + used, from, length);
                used += length;
                from += length;
                left -= length;
            }
        }
    }
    if (write(descriptor, buffer, used) != (ssize_t)used || close(descriptor) != 0)
        fail(name);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fputs("usage: scan_floor IMPLEMENTATION_NAME IMPLEMENTATION_BYTES HEADER_NAME "
              "HEADER_BYTES\n",
              stderr);
        return 2;
    }
    size_t size;
    char* text = readInput(&size);
    struct Cursor cursor = {text, size, 0, 0xcbf29ce484222325ull};
    const char* word;
    if (nextWord(&cursor, &word) > 0) {
        compose(argv[3], atoll(argv[4]), &cursor);
        compose(argv[1], atoll(argv[2]), &cursor);
    }
    free(text);
    return cursor.hash == 0; /* the hash is used, so the scan is not optimised away */
}
