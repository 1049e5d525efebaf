/* fsmgen: writes a valid FSM description of a given size to standard output, laid out as a
 * table generator would write it, with aligned columns.
 *
 *   fsmgen [--states N] [--transitions-per-state T] [--events E] [--actions A]
 *          [--max-actions M] [--super-every K] [--sub-states S] [--chain D] [--seed X]
 *          [--uniform]
 *
 * Every K-th state is a super state, and the S states after it derive from it; every third
 * super state is itself derived from the super state before it, so derivation nests. With
 * --chain, each super state derives from the one before instead, in chains of D super states
 * (the concrete states below the last one have D + 1 classes above them). Each
 * state, super states included, has T transitions on T different events; each transition
 * leads to a concrete state and runs 1 to M actions. With --uniform, as machine-made
 * descriptions are, every transition's event is drawn at random from all E events, as its
 * target and its actions are, instead of a run of consecutive events per state. Targets are drawn
 * from all concrete states, so most names are used before they are declared. The same arguments
 * always give the same bytes. */
#include <getopt.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t randomState;

/* splitmix64: small, fast and the same on every platform. */
static uint64_t nextRandom(void) {
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static long randomBelow(long bound) {
    return (long)(nextRandom() % (uint64_t)bound);
}

/* Names are a word and the item's number, so each is unique and the words vary the lengths. */
static const char* const stateWords[] = {"Idle",  "Waiting", "Running", "Locked",
                                         "Ready", "Closing", "Opening", "Stopped"};
static const char* const eventWords[] = {"coin",  "push",  "tick",  "open",
                                         "close", "fault", "reset", "timeout"};
static const char* const actionWords[] = {"start", "stop", "log",    "beep",
                                          "count", "show", "unlock", "lock"};
#define WORDS 8

static void stateName(char* into, long index, int isSuper) {
    if (isSuper)
        sprintf(into, "Group%ld", index);
    else
        sprintf(into, "%s%ld", stateWords[index % WORDS], index);
}

static void eventName(char* into, long index) {
    sprintf(into, "%s%ld", eventWords[index % WORDS], index);
}

static void actionName(char* into, long index) {
    sprintf(into, "%s%ld", actionWords[index % WORDS], index);
}

struct Options {
    long states, transitionsPerState, events, actions, maxActions, superEvery, subStates, chain;
    uint64_t seed;
    int uniform;
};

static void usage(void) {
    fputs("usage: fsmgen [--states N] [--transitions-per-state T] [--events E] [--actions A]\n"
          "              [--max-actions M] [--super-every K] [--sub-states S] [--chain D]\n"
          "              [--seed X] [--uniform]\n",
          stderr);
    exit(2);
}

static long wholeNumber(const char* text) {
    char* end;
    long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0)
        usage();
    return value;
}

static struct Options parseOptions(int argc, char** argv) {
    struct Options o = {10, 3, 0, 0, 2, 10, 4, 0, 1, 0};
    static const struct option longOptions[] = {
        {"states", required_argument, 0, 'n'},
        {"transitions-per-state", required_argument, 0, 't'},
        {"events", required_argument, 0, 'e'},
        {"actions", required_argument, 0, 'a'},
        {"max-actions", required_argument, 0, 'm'},
        {"super-every", required_argument, 0, 'k'},
        {"sub-states", required_argument, 0, 's'},
        {"chain", required_argument, 0, 'c'},
        {"seed", required_argument, 0, 'x'},
        {"uniform", no_argument, 0, 'u'},
        {0, 0, 0, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "", longOptions, 0)) != -1) {
        switch (c) {
        case 'n':
            o.states = wholeNumber(optarg);
            break;
        case 't':
            o.transitionsPerState = wholeNumber(optarg);
            break;
        case 'e':
            o.events = wholeNumber(optarg);
            break;
        case 'a':
            o.actions = wholeNumber(optarg);
            break;
        case 'm':
            o.maxActions = wholeNumber(optarg);
            break;
        case 'k':
            o.superEvery = wholeNumber(optarg);
            break;
        case 's':
            o.subStates = wholeNumber(optarg);
            break;
        case 'c':
            o.chain = wholeNumber(optarg);
            break;
        case 'x':
            o.seed = (uint64_t)wholeNumber(optarg);
            break;
        case 'u':
            o.uniform = 1;
            break;
        default:
            usage();
        }
    }
    if (optind != argc || o.states < 1 || o.maxActions < 1)
        usage();
    /* Enough events for T different ones per state; enough actions for some variety. */
    if (o.events == 0)
        o.events = o.states / 2 > o.transitionsPerState ? o.states / 2 : o.transitionsPerState;
    if (o.actions == 0)
        o.actions = o.states;
    if (o.events < o.transitionsPerState)
        o.events = o.transitionsPerState;
    if (o.actions < 1)
        o.actions = 1;
    return o;
}

/* State 0 is concrete (it is the Initial state); then every K-th state opens a super state. */
static int isSuperState(const struct Options* o, long index) {
    return o->superEvery > 0 && index > 0 && index % o->superEvery == 0;
}

static void writeTransitions(const struct Options* o, const long* concrete, long concreteCount) {
    char event[32], target[32], action[32];
    long firstEvent = randomBelow(o->events);
    for (long t = 0; t < o->transitionsPerState; ++t) {
        eventName(event, o->uniform ? randomBelow(o->events) : (firstEvent + t) % o->events);
        stateName(target, concrete[randomBelow(concreteCount)], 0);
        long actionCount = 1 + randomBelow(o->maxActions);
        printf("    %-14s %-16s ", event, target);
        if (actionCount == 1 && randomBelow(2) == 0) {
            actionName(action, randomBelow(o->actions));
            printf("%s\n", action);
            continue;
        }
        fputs("{", stdout);
        for (long a = 0; a < actionCount; ++a) {
            actionName(action, randomBelow(o->actions));
            printf(" %s", action);
        }
        fputs(" }\n", stdout);
    }
}

int main(int argc, char** argv) {
    struct Options o = parseOptions(argc, argv);
    randomState = o.seed;

    long* concrete = malloc(sizeof(long) * (size_t)o.states);
    if (concrete == NULL)
        return 1;
    long concreteCount = 0;
    for (long i = 0; i < o.states; ++i)
        if (!isSuperState(&o, i))
            concrete[concreteCount++] = i;

    printf("// Generated by fsmgen --states %ld --transitions-per-state %ld --events %ld "
           "--actions %ld --max-actions %ld --super-every %ld --sub-states %ld",
           o.states, o.transitionsPerState, o.events, o.actions, o.maxActions, o.superEvery,
           o.subStates);
    if (o.chain > 0)
        printf(" --chain %ld", o.chain);
    printf(" --seed %llu%s\n", (unsigned long long)o.seed, o.uniform ? " --uniform" : "");
    fputs("FSMName Bench\nContext BenchContext\nHeader benchContext.h\n", stdout);
    char name[32], super[32];
    stateName(name, 0, 0);
    printf("Initial %s\nVersion 1.0 (generated)\n{\n", name);

    long currentSuper = -1, previousSuper = -1, subStatesLeft = 0, superCount = 0, depth = 0;
    for (long i = 0; i < o.states; ++i) {
        if (isSuperState(&o, i)) {
            stateName(name, i, 1);
            ++superCount;
            int derived = o.chain > 0 ? previousSuper >= 0 && depth < o.chain
                                      : previousSuper >= 0 && superCount % 3 == 0;
            depth = derived ? depth + 1 : 1;
            if (derived) {
                stateName(super, previousSuper, 1);
                printf("  (%s) : %s {\n", name, super);
            } else {
                printf("  (%s) {\n", name);
            }
            previousSuper = currentSuper = i;
            subStatesLeft = o.subStates;
        } else {
            stateName(name, i, 0);
            if (subStatesLeft > 0) {
                stateName(super, currentSuper, 1);
                printf("  %s : %s {\n", name, super);
                --subStatesLeft;
            } else {
                printf("  %s {\n", name);
            }
        }
        writeTransitions(&o, concrete, concreteCount);
        fputs("  }\n", stdout);
    }
    fputs("}\n", stdout);
    free(concrete);
    return ferror(stdout) ? 1 : 0;
}
