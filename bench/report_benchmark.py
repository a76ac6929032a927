#!/usr/bin/env python3
"""Times the report program against morvanti's whole run on the same data.

  report_benchmark.py BUILD_DIR [--repeat N] [--threads N] [--dir DIR] [--shape KIND]

BUILD_DIR is any build that holds both programs (the `default` preset's
build/ will do). On the seeded benchmark set (generate_data.py, by default
wide20: 1000 clones x 20 loci) it runs morvanti once per repeat and
morvanti-report with K = 1 and K = 2, and prints for each the best wall time,
the peak memory and the ratio of the time to morvanti's. --threads passes -j
to the report program (default: its own choice, the CPUs of the process).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = 1


def timed(args, cwd):
    start = time.monotonic()
    child = subprocess.Popen(args, cwd=cwd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(args)}")
    return wall, usage.ru_maxrss / 1024.0


def best_of(args, cwd, repeat):
    runs = [timed(args, cwd) for _ in range(repeat)]
    return min(w for w, _ in runs), max(m for _, m in runs)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=None)
    parser.add_argument("--dir", default=None)
    parser.add_argument("--shape", default="wide20")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    morvanti = os.path.join(build, "morvanti")
    report = os.path.join(build, "morvanti-report")
    with tempfile.TemporaryDirectory(prefix="morvanti-report-bench-", dir=args.dir) as work:
        data = os.path.join(work, "data.csv")
        subprocess.run([sys.executable, os.path.join(HERE, "generate_data.py"), args.shape, str(SEED), data],
                       check=True)
        base_wall, base_memory = best_of([morvanti, "data.csv"], work, args.repeat)
        print(f"data set {args.shape} (seed {SEED})")
        print(f"{'run':<24}{'wall s':>10}{'peak MB':>10}{'x morvanti':>12}")
        print(f"{'morvanti':<24}{base_wall:>10.3f}{base_memory:>10.1f}{1.0:>12.2f}")
        for k in (1, 2):
            command = [report, "-q", "-k", str(k)]
            if args.threads:
                command += ["-j", str(args.threads)]
            wall, memory = best_of(command + ["data.csv"], work, args.repeat)
            print(f"{'morvanti-report -k ' + str(k):<24}{wall:>10.3f}{memory:>10.1f}{wall / base_wall:>12.2f}")


if __name__ == "__main__":
    main()
