// Keys typed before the program has taken the terminal over: they wait in the terminal's
// ordinary line mode, which turns Enter into a line feed, and still answer the entry screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

// A shell script that starts the program only once the file "<script>.go" exists, so that the
// test can type while the terminal is still in its ordinary line mode.
struct HeldStart {
    std::string dir;
    std::string script;
    HeldStart() {
        char dirTemplate[] = "/tmp/yagi-e2e-held-XXXXXX";
        if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        dir = dirTemplate;
        script = dir + "/start";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "while [ ! -e \"$0.go\" ]; do sleep 0.01; done\n"
                              << "exec '" << YAGI_BINARY << "'\n";
        chmod(script.c_str(), 0755);
    }
    ~HeldStart() {
        std::remove((script + ".go").c_str());
        std::remove(script.c_str());
        std::remove(dir.c_str());
    }
    void release() const { std::ofstream(script + ".go") << ""; }
};

TEST(TypedAhead, EnterTypedBeforeTheStartEndsTheAnswer) {
    HeldStart held;
    PtyOptions o = yagiOptions();
    o.binary = held.script;
    PtySession t(o);
    t.send("145\r5\r");
    // The line mode's echo shows that the keys have reached the terminal before the program.
    ASSERT_TRUE(t.waitUntil([&] { return t.rowText(2, 1, 1) == "5"; })) << screenPicture(t);
    held.release();
    ASSERT_TRUE(waitForResult(t)) << screenPicture(t);
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
}

TEST(TypedAhead, ALineFeedTypedWhileRunningIsNoEnter) {
    PtySession t(yagiOptions());
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\n5");
    ASSERT_TRUE(waitForText(t, 5, 46, "1455"));
    EXPECT_EQ(t.cursorRow(), 5);
    EXPECT_EQ(t.cursorColumn(), 50);
}

}  // namespace

}  // namespace yagi
