// Stand-in for the trusted-facility check: "dpytune-privcheck -t COMMAND"
// ends with status 0 when the calling user may run COMMAND with privilege.
// Only root may.
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "--version") == 0)) {
        if (argv[1][2] == 'v')
            printf("dpytune-privcheck %s\n", DPYTUNE_VERSION);
        else
            printf("usage: dpytune-privcheck -t COMMAND\n"
                   "Ends with status 0 when the calling user may run COMMAND with\n"
                   "privilege (only root may), else 1; 2 on a wrong command line.\n"
                   "See dpytune-privcheck(8).\n");
        return 0;
    }
    if (argc != 3 || strcmp(argv[1], "-t") != 0 || !*argv[2]) {
        fprintf(stderr, "usage: %s -t command\n", argc > 0 ? argv[0] : "dpytune-privcheck");
        return 2;
    }
    if (getuid() != 0 || geteuid() != 0) {
        fprintf(stderr, "%s: %s: not privileged\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
