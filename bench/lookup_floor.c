/* The floor of a look-up: the least a program must do to show a topic of an .OX manual in a terminal.
 * It opens the manual, reads its header (the first 8096 bytes) and walks it to the topic table, reads
 * the index page's record (topic 1) and one topic's record, and writes one screen: 25 rows of 80 cells,
 * each row in a colour of its own, built from the record's bytes. It decodes no compressed line and
 * searches no index (either costs microseconds); everything else a viewer needs to get there (start a
 * process, open, seek, read, write one picture) it does, so a viewer's time to its page is measured
 * against it. bench/terminal.sh compiles it with the system's C compiler.
 *
 *   lookup_floor FILE [TOPIC]      (TOPIC: the topic whose record is read, default 3)
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kHeaderBytes = 8096, kEndMarkLimit = 512, kSetupRecord = 20, kRows = 25, kColumns = 80 };

static unsigned long le32(const unsigned char* p) {
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

/* The record of topic t: its bytes from its table entry to the next one (or the file's end). */
static unsigned char* read_record(int fd, const unsigned char* table, unsigned count, unsigned t, long size,
                                  long* length) {
    long from = (long)le32(table + 4 * t), to = t + 1 < count ? (long)le32(table + 4 * (t + 1)) : size;
    if (from < 0 || to < from || to > size) return NULL;
    unsigned char* record = malloc((size_t)(to - from) + 1);
    if (!record || pread(fd, record, (size_t)(to - from), from) != to - from) return NULL;
    *length = to - from;
    return record;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: lookup_floor FILE [TOPIC]\n");
        return 2;
    }
    unsigned topic = argc > 2 ? (unsigned)atoi(argv[2]) : 3;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    long size = lseek(fd, 0, SEEK_END);
    unsigned char header[kHeaderBytes];
    ssize_t got = pread(fd, header, sizeof header, 0);
    if (got <= 0) return 1;
    long at = 0;
    while (at < kEndMarkLimit && at < got && header[at] != 0x1A) ++at;
    ++at;
    int wide = header[at++] == 252;
    at += (long)strnlen((const char*)header + at, (size_t)(got - at)) + 1 + kSetupRecord;
    unsigned words = header[at++];
    for (unsigned w = 0; w < words && at < got; ++w) at += (long)strnlen((const char*)header + at, (size_t)(got - at)) + 1;
    unsigned count = header[at++];
    if (wide) count |= (unsigned)header[at++] << 8;
    const unsigned char* table = header + at;
    if (at + 4L * count > got || topic >= count) return 1;

    long index_length = 0, page_length = 0;
    unsigned char* index = read_record(fd, table, count, 1, size, &index_length);
    unsigned char* page = read_record(fd, table, count, topic, size, &page_length);
    if (!index || !page) return 1;

    static char screen[kRows * (kColumns + 16) + 16];
    int n = sprintf(screen, "\033[H");
    for (int r = 0; r < kRows; ++r) {
        n += sprintf(screen + n, "\033[%d;%dm", 30 + r % 8, 40 + (r + 4) % 8);
        for (int c = 0; c < kColumns; ++c) {
            unsigned char b = page_length ? page[(r * kColumns + c) % page_length] : ' ';
            screen[n++] = b >= 0x20 && b < 0x7F ? (char)b : ' ';
        }
        if (r + 1 < kRows) {
            screen[n++] = '\r';
            screen[n++] = '\n';
        }
    }
    n += sprintf(screen + n, "\033[0m");
    if (write(1, screen, (size_t)n) != n) return 1;
    free(index);
    free(page);
    close(fd);
    return 0;
}
