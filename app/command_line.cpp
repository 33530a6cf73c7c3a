#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#ifndef YAGI_VERSION
#define YAGI_VERSION "unknown"
#endif

CommandLineAction parseCommandLine(int argc, char** argv) {
    if (argc < 2) return CommandLineAction::Run;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return CommandLineAction::Help;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return CommandLineAction::Version;
    return CommandLineAction::Usage;
}

int runCommandLineAction(CommandLineAction action, const char* argument) {
    switch (action) {
        case CommandLineAction::Help:
            std::fputs(
                "Usage: yagi\n"
                "Interactive designer for Yagi-Uda antennas (full screen, 80x25 terminal).\n"
                "Type the frequency in MHz and the number of elements (2 to 10); then\n"
                "N new calculation, A gamma match, G gain chart, Escape end.\n"
                "Ctrl+\\ stops the program at any moment.\n",
                stdout);
            return 0;
        case CommandLineAction::Version:
            std::printf("yagi %s\n", YAGI_VERSION);
            return 0;
        case CommandLineAction::Usage:
            std::fprintf(stderr, "yagi: unexpected argument '%s'; see 'yagi --help'\n", argument);
            return 2;
        case CommandLineAction::Run:
            break;
    }
    return 0;
}
