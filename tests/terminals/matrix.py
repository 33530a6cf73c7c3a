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
    # The cases mostly wait for their terminals: three to a core (on 2 cores 452 s against
    # 531 s with two to a core, every check passing either way).
    parser.add_argument("--jobs", type=int, default=min(10, 3 * len(os.sched_getaffinity(0))))
    parser.add_argument("terminals", nargs="*")
    args = parser.parse_args()
    known = [t.name for t in terminals.TERMINALS]
    for name in args.terminals:
        if name not in known:
            parser.error("unknown terminal %s (known: %s)" % (name, " ".join(known)))
    work = args.work or tempfile.mkdtemp(prefix="yagi-terminals-")
    binary = os.path.abspath(args.binary)
    cases = terminals.cases(args.terminals)
    started = time.time()
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, c, binary,
                               os.path.join(work, c.name.replace(" ", "-"))) for c in cases]
        outcomes = [f.result() for f in futures]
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
    print("%d cases, %d failed checks, %.0f s wall time" % (len(cases), failed, wall))
    if failed or args.work:
        print("screenshots of every step: %s" % work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
