#!/usr/bin/env python3
"""Runs the program on the benchmark data files and prints what each run costs.

  run_benchmark.py BUILD_DIR [--quick] [--dir DIR] [--only NAME] [--copy N] [--cores CPUS]

BUILD_DIR is a build with MORVANTI_BENCHMARKS=ON (the `bench` preset). For
each data set (seeded, made by generate_data.py) it prints the whole-run wall
time and peak memory of `morvanti`, the time of each step, and the speed-up of
the trio search over its plain form and over that form with printf-style
number formatting. --quick leaves out the slow plain forms. --copy N adds
the whole run set against `cat` of its finished likelihood file into a new
file, `cat` on one core (CPU 0) and the run on the CPUS of --cores (default
0, a list as taskset takes it, such as 0-7), each timed N times in turns
(medians of the wall and of the processor time, which a busy disk disturbs
less): how close the writing of that file comes to copying the same bytes. The files are
written under DIR (default: the system's temporary directory); the dense set
writes several gigabytes, so the disk's speed shows in its times, and a
memory file system such as /dev/shm shows the program's own.
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_SETS = ["wide20", "wide50", "dense"]


def timed_child(command, cwd=None, stdout=subprocess.DEVNULL):
    """Wall time, processor time (user and system) and peak memory of a command."""
    os.sync()
    start = time.monotonic()
    child = subprocess.Popen(command, cwd=cwd, stdout=stdout)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[-2]} failed on {command[-1]}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def run_program(exe, data, cwd, cores=None):
    wall, cpu, peak = timed_child((["taskset", "-c", cores] if cores else []) + [exe, data], cwd)
    return wall, cpu, peak


def remove_outputs(work):
    for leftover in os.listdir(work):
        if not leftover.endswith(".csv"):
            os.remove(os.path.join(work, leftover))


def copy_times(source, target):
    with open(target, "wb") as out:
        wall, cpu, _ = timed_child(["taskset", "-c", "0", "cat", source], stdout=out)
    os.remove(target)
    return wall, cpu


def compare_with_copy(exe, data, work, name, rounds, cores):
    """Whole runs on `cores` and one-core copies of their likelihood file, in turns."""
    runs, copies = [], []
    for _ in range(rounds):
        # Both write into new files: replacing a file of gigabytes costs time too.
        remove_outputs(work)
        runs.append(run_program(exe, data, work, cores)[:2])
        copies.append(copy_times(os.path.join(work, name + ".lik"), os.path.join(work, "copy.lik")))
    run_wall, run_cpu = (statistics.median(r[i] for r in runs) for i in (0, 1))
    copy_wall, copy_cpu = (statistics.median(c[i] for c in copies) for i in (0, 1))
    return (f"   run on CPUs {cores}, cat on CPU 0 (medians of {rounds}): whole run {run_wall:.3f} s, "
            f"cat of its likelihood file "
            f"{copy_wall:.3f} s: {run_wall / copy_wall:.2f}x;\n"
            f"   processor time: whole run {run_cpu:.3f} s, cat {copy_cpu:.3f} s: {run_cpu / copy_cpu:.2f}x")


def step_times(exe, data, reference):
    args = [exe, data] + (["--reference"] if reference else [])
    result = subprocess.run(args, stderr=subprocess.PIPE, text=True, check=True)
    times = {}
    for line in result.stderr.splitlines():
        name, value = line.split()
        times[name] = value
    return times


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--dir", default=None)
    parser.add_argument("--only", choices=DATA_SETS)
    parser.add_argument("--copy", type=int, default=0, metavar="N")
    parser.add_argument("--cores", default="0", metavar="CPUS")
    args = parser.parse_args()
    exe = os.path.join(os.path.abspath(args.build), "morvanti")
    steps_exe = os.path.join(os.path.abspath(args.build), "bench", "step_times")
    quick = args.quick
    with tempfile.TemporaryDirectory(prefix="morvanti-bench-", dir=args.dir) as work:
        os.environ["TMPDIR"] = work
        for name in [args.only] if args.only else DATA_SETS:
            data = os.path.join(work, name + ".csv")
            subprocess.run([sys.executable, os.path.join(HERE, "generate_data.py"), name, "1", data], check=True)
            wall, _, peak = run_program(exe, data, work)
            copy = compare_with_copy(exe, data, work, name, args.copy, args.cores) if args.copy > 0 else None
            remove_outputs(work)
            times = step_times(steps_exe, data, not quick)
            print(f"== {name}: whole run {wall:.3f} s, peak memory {peak:.1f} MB, "
                  f"likelihood file {int(times['likelihood_bytes']) / 1e6:.1f} MB")
            for step in ["reading", "statistics", "microsat", "synonyms", "trio_search_and_formatting",
                         "likelihood_writing", "trio_search_total"]:
                print(f"   {step:28s} {float(times[step]):8.3f} s")
            if copy:
                print(copy)
            if not quick:
                # The whole run with the plain search in place of the fast one.
                fast = float(times["trio_search_total"])
                for base in ["reference_search", "printf_reference_search"]:
                    slow = float(times[base])
                    plain_run = wall - fast + slow
                    print(f"   {base:28s} {slow:8.3f} s   search speed-up {slow / fast:6.1f}x, "
                          f"whole run {plain_run:.3f} s: speed-up {plain_run / wall:6.1f}x")
                print(f"   output identical to the plain search: {times['identical_to_reference']}")


if __name__ == "__main__":
    main()
