#!/usr/bin/env python3
# ceiling.py: the machine's own limit on parallel efficiency: t independent one-thread copies of
# our gemm (tarnblas_bench_threads, budget 1), each pinned to its own CPU and started at once,
# against one copy alone on the first of those CPUs. If every copy loses x% beside the others,
# an efficiency of 1 - x is what the CPUs, their shared cache and the memory give t threads,
# whatever the split of the work. Rounds alternate alone and together so that the host's drift
# enters both alike; each figure is the best repetition of a copy (the least disturbed).
#
#   bench/threads/ceiling.py --bench build-bench/bench/tarnblas_bench_threads --cpus 0-7 \
#       --copies 4,8 --ops dgemm,sgemm --size 4096 --rounds 3
import argparse
import json
import os
import subprocess
import sys
import tempfile


def cpu_list(text):
    cpus = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cpus.extend(range(int(lo), int(hi or lo) + 1))
    return cpus


def environment():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("OPENBLAS_", "GOTO", "BLIS_", "OMP_"))}
    env["TARNBENCH_THREADS"] = "1"
    env["TARNBENCH_LIBS"] = "ours"
    return env


def start(bench, cpu, op, size, reps, min_time, out):
    args = ["taskset", "-c", str(cpu), bench, f"--benchmark_filter=^{op}_t1/ours/{size}/",
            f"--benchmark_repetitions={reps}", f"--benchmark_min_time={min_time}",
            "--benchmark_format=json", f"--benchmark_out={out}", "--benchmark_out_format=json"]
    return subprocess.Popen(args, env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def best_rate(path):
    with open(path) as f:
        runs = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
    return max(b["FLOPS"] for b in runs) / 1e9


def measure(bench, cpus, op, size, reps, min_time):
    with tempfile.TemporaryDirectory() as tmp:
        procs = []
        for k, cpu in enumerate(cpus):
            out = os.path.join(tmp, f"{k}.json")
            procs.append((start(bench, cpu, op, size, reps, min_time, out), out))
        for p, _ in procs:
            if p.wait() != 0:
                sys.exit(f"{bench} failed")
        return [best_rate(out) for _, out in procs]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--cpus", default="0-7")
    ap.add_argument("--copies", default="4,8")
    ap.add_argument("--ops", default="dgemm,sgemm")
    ap.add_argument("--size", default="4096")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--min-time", default="0.5")
    a = ap.parse_args()
    cpus = cpu_list(a.cpus)
    print("| op | copies | alone GFLOP/s | each copy beside the others, GFLOP/s (min / mean) | ceiling (mean / alone) |")
    print("|---|---:|---:|---|---:|")
    for op in a.ops.split(","):
        for t in (int(x) for x in a.copies.split(",")):
            alone, together = [], []
            for _ in range(a.rounds):
                alone += measure(a.bench, cpus[:1], op, a.size, a.repetitions, a.min_time)
                together += [measure(a.bench, cpus[:t], op, a.size, a.repetitions, a.min_time)]
            best_alone = max(alone)
            # Per copy, its best round; then the mean over the copies.
            per_copy = [max(r[k] for r in together) for k in range(t)]
            mean = sum(per_copy) / t
            print(f"| {op} | {t} | {best_alone:.1f} | {min(per_copy):.1f} / {mean:.1f} | {mean / best_alone:.2f} |",
                  flush=True)


if __name__ == "__main__":
    main()
