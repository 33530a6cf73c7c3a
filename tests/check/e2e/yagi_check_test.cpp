// yagi-check as the user runs it, with the real nec2c: the figures' properties, --centre, the
// JSON and SVG outputs, and the failures with their exit statuses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check_process.h"

namespace yagi {

namespace {

// The figures of a JSON report that the tests compare, read with python's JSON parser.
struct Reported {
    double gainDbi = NAN;
    double frontToBackDb = NAN;
    double r = NAN;
    double x = NAN;
    double bestGainMhz = NAN;
    double centreBestGainMhz = NAN;
};

Reported reported(const std::vector<std::string>& args) {
    const std::vector<double> v = jsonFigures(
        args,
        "d['gain_dbi'],d['front_to_back_db'],d['impedance_ohm']['r'],d['impedance_ohm']['x'],"
        "d['best_gain_mhz'],d.get('centre',{}).get('best_gain_mhz')");
    Reported r;
    if (v.size() != 6) {
        ADD_FAILURE() << "six figures expected, " << v.size() << " read";
        return r;
    }
    r = {v[0], v[1], v[2], v[3], v[4], v[5]};
    EXPECT_TRUE(std::isfinite(r.gainDbi));
    return r;
}

TEST(YagiCheck, GainRisesFromTwoToTenElementsAndTheFiguresHold) {
    double previous = -INFINITY;
    for (const char* elements : {"2", "3", "5", "7", "10"}) {
        const Reported r = reported({"145", elements, "--diameter", "10", "--points", "3"});
        EXPECT_GT(r.gainDbi, previous) << elements << " elements";
        previous = r.gainDbi;
        EXPECT_GT(r.r, 5) << elements;
        EXPECT_LT(r.r, 100) << elements;
        EXPECT_LT(std::fabs(r.x), 100) << elements;
        if (std::string(elements) != "2") {
            EXPECT_GT(r.frontToBackDb, 10) << elements;
        }
    }
    EXPECT_GT(previous, 11);
}

TEST(YagiCheck, ThinHfElementsPutTheBestGainAboveTheDesignFrequency) {
    const Reported r = reported({"14.2", "3", "--diameter", "25", "--points", "11"});
    EXPECT_GT(r.bestGainMhz, 14.2 * 1.03);
    EXPECT_LT(r.bestGainMhz, 14.2 * 1.08);
}

TEST(YagiCheck, CentreMovesTheBestGainToWithinOneSweepStep) {
    // 21 points over +-10 %: steps of 1 %.
    const Reported r = reported({"14.2", "3", "--diameter", "25", "--points", "21", "--centre"});
    const double step = 14.2 * 0.01;
    EXPECT_GT(std::fabs(r.bestGainMhz - 14.2), 3 * step);
    EXPECT_LE(std::fabs(r.centreBestGainMhz - 14.2), step) << r.centreBestGainMhz;
}

TEST(YagiCheck, JsonHoldsEveryKeyWithItsType) {
    const ProcessResult run = runCheck({"145", "5", "--points", "5", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string verdict = python(
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "num=(int,float)\n"
        "keys=['frequency_mhz','elements','diameter_mm','gain_dbi','gain_dbd',"
        "'front_to_back_db','front_to_rear_db','swr_50','best_gain_mhz',"
        "'best_front_to_back_mhz','beamwidth_e_deg','beamwidth_h_deg']\n"
        "bad=[k for k in keys if not isinstance(d.get(k),num)]\n"
        "bad+=[] if d['resonance_mhz'] is None or isinstance(d['resonance_mhz'],num) "
        "else ['resonance_mhz']\n"
        "z=d['impedance_ohm']\n"
        "bad+=[] if isinstance(z['r'],num) and isinstance(z['x'],num) else ['impedance_ohm']\n"
        "e=d['elements_mm']\n"
        "bad+=[] if len(e)==5 and all(isinstance(x['position'],num) and "
        "isinstance(x['length'],num) for x in e) else ['elements_mm']\n"
        "s=d['sweep']\n"
        "bad+=[] if len(s)==5 and all(isinstance(x['gain_dbi'],num) for x in s) "
        "and s[2]['frequency_mhz']==145 else ['sweep']\n"
        "bad+=[] if d['frequency_mhz']==145 and d['elements']==5 else ['design']\n"
        "bad+=[] if abs(e[1]['length']-972.414)<0.001 and abs(e[4]['position']-1137.931)<0.001 "
        "else ['dimensions']\n"
        "print('ok' if not bad else bad)\n",
        run.out);
    EXPECT_EQ(verdict, "ok\n");
}

TEST(YagiCheck, ReportAndPlotAndDeck) {
    ScratchFolder folder;
    const std::string svg = folder.path + "/plot.svg";
    const std::string deck = folder.path + "/antenna.nec";
    const ProcessResult run =
        runCheck({"145", "5", "--diameter", "10", "--points", "5", "--plot", svg, "--deck", deck});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* line :
         {"  driven         331.0 mm    972.4 mm", "  director 3    1137.9 mm    855.3 mm",
          "boom length 1137.9 mm, gamma rod spacing 31.03 mm", "forward gain", "front-to-back",
          "front-to-rear", "feed impedance", "SWR on 50 ohm", "beamwidth -3 dB", "best gain",
          "resonance (X = 0)", "Verdict"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // Not a terminal: no chart.
    EXPECT_EQ(run.out.find("over the sweep (dBi)"), std::string::npos);

    const std::string xml = python(
        "import sys,xml.etree.ElementTree as t\n"
        "r=t.parse(sys.argv[1] if len(sys.argv)>1 else sys.stdin).getroot()\n"
        "ns='{http://www.w3.org/2000/svg}'\n"
        "print(r.tag==ns+'svg', len(r.findall('.//'+ns+'path')),"
        "any('MHz' in (x.text or '') for x in r.iter(ns+'text')))\n",
        readText(svg));
    EXPECT_EQ(xml, "True 6 True\n");

    // The deck written is one that nec2c runs.
    ScratchFolder work;
    const ProcessResult solver = runProgram("nec2c", {"-i" + deck, "-o" + work.path + "/out"});
    EXPECT_EQ(solver.status, 0) << solver.err;
    EXPECT_NE(readText(work.path + "/out").find("RADIATION PATTERNS"), std::string::npos);
}

TEST(YagiCheck, LeavesNoTemporaryFolderBehind) {
    ScratchFolder folder;
    const ProcessResult run = runCheck({"145", "3", "--points", "3"}, {"TMPDIR=" + folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST(YagiCheck, AnInterruptStopsTheSolverAndRemovesTheFolder) {
    ScratchFolder folder;
    const pid_t child = fork();
    // Without a child the interrupt below would go to every process that may be signalled.
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        setenv("TMPDIR", folder.path.c_str(), 1);
        // A long sweep: several seconds of solving.
        execl(YAGI_CHECK_BINARY, "yagi-check", "432", "10", "--diameter", "4", "--points", "401",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait for the solver's folder, then interrupt as Ctrl+C would.
    bool started = false;
    for (int i = 0; i < 500 && !started; ++i) {
        started = !std::filesystem::is_empty(folder.path);
        if (!started) usleep(10000);
    }
    EXPECT_TRUE(started);
    usleep(100000);
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST(YagiCheck, MissingSolverIsStatusThreeWithHowToInstall) {
    ScratchFolder folder;
    const std::string deck = folder.path + "/d.nec";
    // With an output beside the deck the solver is needed.
    const ProcessResult run =
        runCheck({"145", "5", "--deck", deck, "--json"}, {"PATH=/nonexistent"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    // The deck is written before the solver is looked for, for use with other NEC programs.
    EXPECT_EQ(readText(deck).rfind("CM ", 0), 0u);
    EXPECT_NE(run.err.find("nec2c"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("apt-get install nec2c"), std::string::npos) << run.err;
}

TEST(YagiCheck, FailingOrUnreadableSolverIsStatusFour) {
    ScratchFolder folder;
    const std::string fake = folder.path + "/nec2c";
    const struct {
        const char* name;
        const char* script;
        const char* says;
    } cases[] = {
        {"fails", "#!/bin/sh\necho 'out of memory' >&2\nexit 1\n", "out of memory"},
        {"garbage",
         "#!/bin/sh\nfor a; do case $a in -o*) echo garbage > \"${a#-o}\";; esac; done\n",
         "cannot read"},
        {"killed", "#!/bin/sh\nkill -9 $$\n", "signal 9"},
    };
    for (const auto& c : cases) {
        { std::ofstream(fake) << c.script; }
        std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
        const ProcessResult run =
            runCheck({"145", "5", "--points", "3"}, {"PATH=" + folder.path + ":/usr/bin:/bin"});
        EXPECT_EQ(run.status, 4) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    }
}

TEST(YagiCheck, WrongArgumentsAreStatusTwoWithOneLineAndNothingWritten) {
    ScratchFolder folder;
    const std::string deck = folder.path + "/d.nec";
    const std::string svg = folder.path + "/p.svg";
    const std::vector<std::vector<std::string>> cases = {
        {"0", "5"},
        {"-5", "5"},
        {"abc", "5"},
        {"1E39", "5"},
        {"145", "1"},
        {"145", "11"},
        {"145", "10.5"},
        {"145"},
        {"145", "5", "--points", "4"},
        {"145", "5", "--bogus"},
        {"432", "10", "--diameter", "80"},
        {"145", "5", "--sweep", "0"},
        {"145", "5", "--match", "tee"},
        {"145", "5", "--stack", "3"},
        // Beyond the thin-wire model: elements far thinner than any wire against the wavelength.
        {"1e-30", "5"},
        // Steps too fine for the deck's digits to tell the frequencies apart.
        {"145", "5", "--sweep", "1e-15"},
        {"145", "5", "--points", "401", "--sweep", "0.001"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c;
        for (const std::string& a : {std::string("--deck"), deck, std::string("--plot"), svg})
            args.push_back(a);
        const ProcessResult run = runCheck(args);
        std::string line;
        for (const auto& a : c) line += a + " ";
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_EQ(run.out, "") << line;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << line << run.err;
        EXPECT_EQ(run.err.rfind("yagi-check: ", 0), 0u) << line << run.err;
        EXPECT_FALSE(fileExists(deck)) << line;
        EXPECT_FALSE(fileExists(svg)) << line;
    }
}

TEST(YagiCheck, HelpAndVersion) {
    const ProcessResult help = runCheck({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: yagi-check FREQUENCY ELEMENTS"), std::string::npos);
    const ProcessResult version = runCheck({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("yagi-check ", 0), 0u);
}

}  // namespace

}  // namespace yagi
