#pragma once

// The program takes no options; --help and --version follow the system's conventions.
enum class CommandLineAction { Run, Help, Version, Usage };

CommandLineAction parseCommandLine(int argc, char** argv);
// Prints what the action asks for and gives the exit status (0, or 2 for a wrong argument).
int runCommandLineAction(CommandLineAction action, const char* argument);
