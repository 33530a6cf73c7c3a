#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace yagi {

// A pseudo-terminal whose output queue is full: nobody reads its master side.
struct StalledTerminal {
    int master = -1;
    int slave = -1;
    StalledTerminal() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        const int flags = fcntl(slave, F_GETFL);
        fcntl(slave, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (::write(slave, block.data(), block.size()) > 0) {
        }
        fcntl(slave, F_SETFL, flags);
    }
    ~StalledTerminal() {
        close(slave);
        close(master);
    }
    StalledTerminal(const StalledTerminal&) = delete;
    StalledTerminal& operator=(const StalledTerminal&) = delete;
    // Reads all that waits, so that a write stuck on the full queue comes back.
    void drain() const {
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        char buffer[4096];
        for (int i = 0; i < 200; ++i) {
            while (::read(master, buffer, sizeof buffer) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

}  // namespace yagi
