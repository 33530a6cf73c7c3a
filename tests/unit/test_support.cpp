#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include "console/arithmetic.h"
#include "console/failure.h"
#include "console/tones.h"

ConsoleFixture::ConsoleFixture() {
    resetTextScreen();
    resetKeyboard();
    resetTones();
    resetArithmetic();
    atStep(0);
    platform().display = &display;
    platform().keys = &keys;
    platform().exitProcess = [](int status) { throw ProgramExit{status}; };
}

ConsoleFixture::~ConsoleFixture() {
    platform() = Platform{};
}

int exitStatusOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramExit& e) {
        return e.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

std::string rowText(const TextScreen& screen, int row, int firstColumn, int lastColumn) {
    std::string s;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        s += static_cast<char>(cellAt(screen, row, c).code);
    }
    return s;
}
