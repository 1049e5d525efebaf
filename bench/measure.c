/* measure: runs a program several times in a directory with standard input from a file, and
 * prints five figures: the median wall time and the median processor time (user and system)
 * in seconds, the largest peak resident set size in kilobytes, and the shortest and the longest
 * wall time in seconds.
 *
 *   measure RUNS DIRECTORY INPUT [-r FILE]... -- PROGRAM [ARGUMENT]...
 *
 * Before every run the files named with -r are removed from DIRECTORY, so that no run pays for
 * emptying the output of the one before. Standard output and standard error go to /dev/null; a
 * run that does not exit with status 0 stops the measurement. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int compareDoubles(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int count) {
    qsort(values, (size_t)count, sizeof(double), compareDoubles);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

static void usage(void) {
    fputs("usage: measure RUNS DIRECTORY INPUT [-r FILE]... -- PROGRAM [ARGUMENT]...\n", stderr);
    exit(2);
}

int main(int argc, char** argv) {
    if (argc < 6)
        usage();
    int runs = atoi(argv[1]);
    const char* directory = argv[2];
    const char* input = argv[3];
    char** removed = calloc((size_t)argc, sizeof(char*));
    int removedCount = 0;
    int i = 4;
    for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (strcmp(argv[i], "-r") != 0 || i + 1 >= argc)
            usage();
        removed[removedCount++] = argv[i + 1];
    }
    if (runs < 1 || i + 1 >= argc || removed == NULL)
        usage();
    char** command = argv + i + 1;
    if (chdir(directory) != 0) {
        perror(directory);
        return 1;
    }

    double* times = malloc(sizeof(double) * (size_t)runs);
    double* cpuTimes = malloc(sizeof(double) * (size_t)runs);
    long peakKilobytes = 0;
    for (int run = 0; run < runs; ++run) {
        for (int r = 0; r < removedCount; ++r)
            if (unlink(removed[r]) != 0 && errno != ENOENT) {
                perror(removed[r]);
                return 1;
            }
        double start = now();
        pid_t child = fork();
        if (child == 0) {
            int in = open(input, O_RDONLY);
            int out = open("/dev/null", O_WRONLY);
            if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(127);
            close(in);
            close(out);
            execv(command[0], command);
            _exit(127);
        }
        if (child < 0) {
            perror("fork");
            return 1;
        }
        int status;
        struct rusage usage;
        if (wait4(child, &status, 0, &usage) != child) {
            perror("wait4");
            return 1;
        }
        times[run] = now() - start;
        cpuTimes[run] = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "measure: %s failed (status %d)\n", command[0], status);
            return 1;
        }
        if (usage.ru_maxrss > peakKilobytes)
            peakKilobytes = usage.ru_maxrss;
    }
    double medianTime = median(times, runs); /* sorts the times */
    printf("%.6f %.6f %ld %.6f %.6f\n", medianTime, median(cpuTimes, runs), peakKilobytes, times[0],
           times[runs - 1]);
    return 0;
}
