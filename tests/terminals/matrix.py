"""Runs the program in every terminal of the matrix, each in each colour mode, and prints the
table terminal x check. Exits with status 1 when any check fails.

    matrix.py --binary PATH [--work DIR] [--jobs N] [TERMINAL ...]

Each case runs on a virtual X display of its own, so cases run side by side. The screenshots of
every case stay in the work folder when one was given or a check failed.
"""

import argparse
import concurrent.futures
import os
import resource
import shutil
import sys
import tempfile
import time

import run_case
import terminals


# The wall time of one case in seconds, as measured with two cores (the cases of a terminal
# alike): the slow ones start first, so that none of them is left running alone at the end.
# zutty, kitty and alacritty draw with software OpenGL; zutty and konsole also wait out checks
# known to fail. A terminal not named here counts as TYPICAL.
CASE_SECONDS = {
    "zutty": 20, "qterminal": 17, "kitty": 15, "alacritty": 15, "konsole": 15, "ssh": 15,
    "xterm": 15, "xterm-latin1": 14, "xterm-8": 14, "terminator": 14, "eterm": 16,
    "eterm-c": 16,
}
TYPICAL = 12

# A case keeps a core busy for about a seventh of its wall time (2 to 5 s of processor time in
# 10 to 30 s: its terminal, its X server, the screenshots read here; 96 s over 692 s for the 43
# cases with two cores). Six to a core keep two cores about three quarters busy: 66 s for the
# stage, against 81 s with four to a core and 58 s with eight, with room left for the waits of
# a slower machine. At most 16 at a time, for the memory of the X servers and terminals (about
# 100 MB for a terminal and as much for the case's own process here).
CASES_PER_CORE = 6
MOST_JOBS = 16


def default_jobs(cases):
    cores = len(os.sched_getaffinity(0))
    return max(1, min(MOST_JOBS, CASES_PER_CORE * cores, len(cases)))


def slow_first(cases):
    return sorted(cases, key=lambda c: -CASE_SECONDS.get(c.terminal.name, TYPICAL))


def cpu_seconds():
    """The processor time of this process and of its children that have ended."""
    own = resource.getrusage(resource.RUSAGE_SELF)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def run_one(case, binary, work):
    os.makedirs(work, exist_ok=True)
    started = time.time()
    cpu = cpu_seconds()
    try:
        run = run_case.CaseRun(case, binary, work)
        results = run.run()
        results["grew"] = run.grew
    except Exception as e:  # a fault of the driver is a failure of the case, not a crash
        results = {c: "driver error: %r" % e for c in run_case.CHECKS}
    return results, time.time() - started, cpu_seconds() - cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work")
    parser.add_argument("--jobs", type=int)
    parser.add_argument("terminals", nargs="*")
    args = parser.parse_args()
    known = [t.name for t in terminals.TERMINALS]
    for name in args.terminals:
        if name not in known:
            parser.error("unknown terminal %s (known: %s)" % (name, " ".join(known)))
    work = args.work or tempfile.mkdtemp(prefix="yagi-terminals-")
    binary = os.path.abspath(args.binary)
    cases = terminals.cases(args.terminals)
    jobs = args.jobs or default_jobs(cases)
    started = time.time()
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = {c.name: pool.submit(run_one, c, binary,
                                       os.path.join(work, c.name.replace(" ", "-")))
                   for c in slow_first(cases)}
        outcomes = [futures[c.name].result() for c in cases]
    wall = time.time() - started

    checks = run_case.CHECKS
    width = max(len(c.name) for c in cases) + 2
    print("%-*s%s  %5s %5s" % (width, "", " ".join("%-7s" % c for c in checks), "wall", "cpu"))
    failed = 0
    known = []
    for case, (results, seconds, cpu) in zip(cases, outcomes):
        cells = []
        for check in checks:
            ok = results[check] == ""
            reason = case.terminal.known.get(check)
            if not ok and reason:
                known.append("%s, %s: %s (%s)" % (case.name, check, reason, results[check]))
                cells.append("%-7s" % "known")
                continue
            failed += 0 if ok else 1
            cells.append("%-7s" % ("pass" if ok else "FAIL"))
        print("%-*s%s  %5.0f %5.0f" % (width, case.name, " ".join(cells), seconds, cpu))
    print()
    for case, (results, _, _) in zip(cases, outcomes):
        problems = [(c, results[c]) for c in checks
                    if results[c] and not case.terminal.known.get(c)]
        for check, text in problems:
            print("%s, %s: %s" % (case.name, check, text))
    if known:
        print()
        print("known faults, not mended yet:")
        for line in known:
            print("  " + line)
    print()
    grown = [c.name for c, (r, _, _) in zip(cases, outcomes) if r.get("grew")]
    kept = [c.name for c, (r, _, _) in zip(cases, outcomes) if r.get("grew") is False]
    print("grew the window from 80x24 when asked: %s" % (", ".join(grown) or "none"))
    print("kept 80x24 (the notice): %s" % (", ".join(kept) or "none"))
    print("%d cases, %d failed checks, %.0f s wall time, %d at a time" % (
        len(cases), failed, wall, jobs))
    if failed or args.work:
        print("screenshots of every step: %s" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
