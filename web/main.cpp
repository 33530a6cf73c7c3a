// The program in a web page: the same three calls as in a terminal.
#include "console/program.h"
#include "designer/screen_flow.h"

int main() {
    startConsole();
    ScreenFlow::run();
    endProgram();
}
