#include "console/program.h"
#include "designer/screen_flow.h"

int main() {
    startConsole();
    ScreenFlow::run();
    endProgram();
}
