#include "app/command_line.h"
#include "app/linux_console.h"
#include "console/program.h"
#include "designer/screen_flow.h"

using namespace yagi;

int main(int argc, char** argv) {
    const CommandLineAction action = parseCommandLine(argc, argv);
    if (action != CommandLineAction::Run)
        return runCommandLineAction(action, unexpectedArgument(argc, argv));
    startLinuxConsole();
    ScreenFlow::run();
    endProgram();
}
