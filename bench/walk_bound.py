#!/usr/bin/env python3
"""Each x86 vector walk against the least work known for it, in one run of factoring_bench: the
walk of a prime near 2^31 (BM_factorize_primes_below_2_31/PATH) beside the bound of its steps
over the table's inverse column (BM_step_bound/PATH, bench/step_bound.h), each timed over
repetitions run interleaved, and their ratio: of the fastest runs, which a machine shared with
other work disturbs least, and of the medians. The times are the process's CPU time, which
leaves out what a busy host takes of a virtual CPU.

Usage: bench/walk_bound.py [BENCHMARK] [--repetitions N]
  BENCHMARK defaults to build/release/bench/factoring_bench; N to 30.
Pin it to one quiet core, as `taskset -c 2 bench/walk_bound.py`, for steady figures.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WALK = "BM_factorize_primes_below_2_31"
BOUND = "BM_step_bound"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("benchmark", nargs="?",
                        default=os.path.join(HERE, "..", "build", "release", "bench",
                                             "factoring_bench"))
    parser.add_argument("--repetitions", type=int, default=30)
    args = parser.parse_args()
    run = subprocess.run(
        [args.benchmark, f"--benchmark_filter=^({WALK}|{BOUND})/",
         f"--benchmark_repetitions={args.repetitions}", "--benchmark_min_time=0.1",
         "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    times = {}
    for result in json.loads(run.stdout)["benchmarks"]:
        if result.get("run_type") == "iteration" and "error_occurred" not in result:
            times.setdefault(result["run_name"], []).append(result["cpu_time"])
    print("CPU time of the walk of a prime near 2^31 and of its bound, ns: the fastest run / the "
          "median")
    print("| path | the walk | the bound | walk / bound |")
    print("| --- | --- | --- | --- |")
    paths = [name.split("/", 1)[1] for name in times if name.startswith(BOUND + "/")]
    for path in paths:
        walk = times.get(f"{WALK}/{path}")
        if not walk:
            continue
        bound = times[f"{BOUND}/{path}"]
        fastest, median = (min(walk), min(bound)), (statistics.median(walk), statistics.median(bound))
        print(f"| {path} | {fastest[0]:.0f} / {median[0]:.0f} | {fastest[1]:.0f} / {median[1]:.0f} | "
              f"{fastest[0] / fastest[1]:.2f} / {median[0] / median[1]:.2f} |")
    if not paths:
        print(f"{args.benchmark} has no {BOUND} that runs here (x86 with AVX2 and AVX-512 "
              "builds only)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
