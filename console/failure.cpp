#include "console/failure.h"

#include "console/arithmetic.h"
#include "console/program.h"
#include "console/core/text_screen.h"

namespace {
int stepLocation = 0;
}

void atStep(int location) {
    stepLocation = location;
}
int currentStep() {
    return stepLocation;
}

std::string reportLine(int errorNumber, int location) {
    return "Error " + std::to_string(errorNumber) + "  at pgm-ctr: " + std::to_string(location) +
           " ";
}

void raiseError(int errorNumber) {
    const int fault = takeArithmeticFault();
    const int reported = fault != 0 ? fault : errorNumber;
    const std::string line = reportLine(reported, stepLocation);
    textScreen().currentAttribute = kDefaultAttribute;
    newLine();
    writeRaw(line);
    // The exit status carries the error number, so that a failure is never taken for success;
    // the report is repeated on standard error because giving the display back blanks it.
    endProgramWith(reported, line, EndWait::ForTones);
}
