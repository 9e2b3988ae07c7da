#!/usr/bin/python3
"""run_compare.py: runs the tarnblas benchmark executable against its peers and prints ratio tables.

Builds nothing. Runs bench/tarnblas_bench (Google Benchmark, JSON output) in a clean environment:
every peer on one thread, OpenBLAS free to pick its own kernels (OPENBLAS_CORETYPE and
OPENBLAS_L2_SIZE cleared), then BLIS again with its AVX-512 configuration forced (label blis-skx)
beside ours in one process (the x blis-skx ratios divide the times of that process),
and on request OpenBLAS forced to its AVX2 kernels (openblas-haswell) and our kernels forced to a
lower ISA (ours-<isa>). Prints one markdown table per family: our throughput and, per peer, the
throughput ratio ours / peer (> 1: we are faster), plus the distance to the machine's limits.

Standard library only (matplotlib for --plot). See bench/README.md.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# BLIS 0.9 reads BLIS_ARCH_TYPE as a number (its arch_t value), not a name: 0 is "skx".
BLIS_ARCH_SKX = "0"
# The BLIS build the thread-scaling runs load (Debian's libblis4-openmp), when installed.
BLIS_OPENMP = "/usr/lib/x86_64-linux-gnu/blis-openmp/libblis.so.4"

# Environment variables that steer the peers; all are cleared before a run, then the runs set
# what they need. OPENBLAS_CORETYPE / OPENBLAS_L2_SIZE may be preset on these machines to an
# AVX2 kernel set, which would flatter our ratios.
PEER_ENV_PREFIXES = ("OPENBLAS_", "GOTO", "BLIS_", "OMP_", "MKL_")
ONE_THREAD = {
    "OPENBLAS_NUM_THREADS": "1",
    "GOTO_NUM_THREADS": "1",
    "BLIS_NUM_THREADS": "1",
    "OMP_NUM_THREADS": "1",
}


class Run:
    """One process of the benchmark executable: which libraries it measures, under which
    environment, and how its library labels are renamed in the tables."""

    def __init__(self, name, exe, libs, env, relabel):
        self.name = name
        self.exe = exe
        self.libs = libs  # comma-separated TARNBENCH_LIBS, or "" for all
        self.env = env
        self.relabel = relabel  # label in the executable -> label in the tables


def clean_env(extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(PEER_ENV_PREFIXES) and not (k.startswith("TARNBENCH_") and not k.startswith("TARNBENCH_PEER_"))}
    env.update(ONE_THREAD)
    env.update(extra)
    return env


def find_exe(name):
    for build in ("build-bench", "build"):
        path = os.path.join(REPO, build, "bench", name)
        if os.path.exists(path):
            return path
    return os.path.join(REPO, "build-bench", "bench", name)


def plan_runs(args):
    if args.threads:
        # Level 3 on several threads: ours and OpenBLAS at each count in one process, then BLIS
        # with its skx kernels forced (left to itself it picks its generic kernels on some
        # virtual machines, far too slow for orders of thousands).
        env = {"TARNBENCH_THREADS": args.threads}
        runs = [Run("threads", args.bench_threads, "ours,openblas", env, {})]
        if not args.no_blis_skx:
            # BLIS's OpenMP build, its threads bound one to a CPU: its pthread build starts and
            # joins its threads in every call, and its barriers spin without yielding, so on a
            # host shared with other work a 256 dgemm on 4 threads took 70 ms (200 times its
            # one-thread time) whenever two of its threads shared a CPU. The OpenMP runtime keeps
            # its threads between calls, and bound they never share a CPU.
            blis_env = dict(env, BLIS_ARCH_TYPE=BLIS_ARCH_SKX, OMP_PROC_BIND="close", OMP_PLACES="cores")
            if os.path.exists(BLIS_OPENMP) and "TARNBENCH_PEER_BLIS" not in os.environ:
                blis_env["TARNBENCH_PEER_BLIS"] = BLIS_OPENMP
            runs.append(Run("blis-skx", args.bench_threads, "blis", blis_env, {"blis": "blis-skx"}))
        return runs
    runs = [Run("main", args.bench, "", {}, {})]
    if not args.no_blis_skx:
        # Ours again beside BLIS's skx kernels, their repetitions interleaved in one process: the
        # ratio then does not carry the host's drift between the two processes (several percent
        # on this shared machine, more than the differences in question).
        runs.append(Run("blis-skx", args.bench, "ours,blis", {"BLIS_ARCH_TYPE": BLIS_ARCH_SKX},
                        {"blis": "blis-skx", "ours": "ours@blis-skx"}))
    paired = args.openblas_haswell and "avx2" in args.ours_isa
    if paired:
        # Our AVX2 kernels and OpenBLAS's AVX2 kernels in one process, their repetitions
        # interleaved: the ratio then does not depend on how the host's speed drifted between
        # two processes (on a shared machine that drift is larger than the difference measured).
        runs.append(Run("avx2-pair", args.bench_isa, "ours,openblas",
                        {"OPENBLAS_CORETYPE": "Haswell", "TARNBENCH_OURS_ISA": "avx2"},
                        {"ours": "ours-avx2", "openblas": "openblas-haswell"}))
    elif args.openblas_haswell:
        runs.append(Run("openblas-haswell", args.bench, "openblas", {"OPENBLAS_CORETYPE": "Haswell"},
                        {"openblas": "openblas-haswell"}))
    for isa in args.ours_isa:
        if paired and isa == "avx2":
            continue
        runs.append(Run("ours-" + isa, args.bench_isa, "ours", {"TARNBENCH_OURS_ISA": isa}, {"ours": "ours-" + isa}))
    return runs


def execute(run, args, outdir):
    """Runs one process; returns the paths of its JSON report and of its case descriptions."""
    report = os.path.join(outdir, run.name + ".json")
    points = os.path.join(outdir, run.name + ".points.json")
    extra = dict(run.env)
    extra["TARNBENCH_POINTS"] = points
    if run.libs:
        extra["TARNBENCH_LIBS"] = run.libs
    if args.family:
        extra["TARNBENCH_FAMILIES"] = ",".join(args.family)
    cmd = [run.exe, "--benchmark_out=" + report, "--benchmark_out_format=json",
           "--benchmark_min_time=%g" % args.min_time, "--benchmark_repetitions=%d" % args.repetitions]
    if args.filter:
        # Every case is registered with UseRealTime(), so Google Benchmark matches the filter
        # against "op/library/size/real_time": a filter anchored at the size ("/8$") would
        # match nothing; let an end anchor stand for the end of the size.
        flt = args.filter
        if flt.endswith("$") and not flt.endswith("\\$"):
            flt = flt[:-1] + "(/real_time)?$"
        # The limit cases are few and short: keep them, so the limit columns stay filled.
        cmd.append("--benchmark_filter=" + ("(%s)|/limit/" % flt if run.libs == "" else flt))
    if args.interleave:
        cmd.append("--benchmark_enable_random_interleaving=true")
    shown = " ".join("%s=%s" % kv for kv in sorted(run.env.items()))
    print("# run %-16s %s%s" % (run.name, (shown + " ") if shown else "", " ".join(cmd[1:])), file=sys.stderr)
    start = time.time()
    quiet = None if args.verbose else subprocess.DEVNULL
    res = subprocess.run(cmd, env=clean_env(extra), stdout=quiet, stderr=None if args.verbose else subprocess.PIPE,
                         universal_newlines=True)
    if res.returncode != 0:
        sys.stderr.write(res.stderr or "")
        sys.exit("run %s failed with exit code %d" % (run.name, res.returncode))
    for line in (res.stderr or "").splitlines():
        if line.startswith("tarnbench:"):  # the harness's own notes (a peer skipped, ...)
            print("#   " + line, file=sys.stderr)
    print("#   %.0f s" % (time.time() - start), file=sys.stderr)
    return report, points


def load(report, points, relabel, results, meta, contexts, run_name, clock, stat="median"):
    """Adds the median (or minimum) time (clock "cpu" or "real") of every case of one report
    to results[(op, size)][label]."""
    with open(report) as f:
        data = json.load(f)
    with open(points) as f:
        for key, p in json.load(f).items():
            meta.setdefault(key, p)
    contexts[run_name] = data.get("context", {})
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        name = re.sub(r"/real_time$", "", name)
        parts = name.split("/", 2)
        if len(parts) != 3:
            continue
        op, label, size = parts
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        times.setdefault((op, relabel.get(label, label), size), []).append(b[clock + "_time"] * scale)
    for (op, label, size), ts in times.items():
        results.setdefault((op, size), {})[label] = statistics.median(ts) if stat == "median" else min(ts)


# ---- Tables ----

UNIT_TEXT = {"items": ("elem/ns", "items"), "bytes": ("GB/s", "bytes"), "flops": ("GFLOP/s", "flops")}


def rate(meta_point, what, seconds):
    amount = meta_point.get(what, 0.0)
    return amount / seconds / 1e9 if amount and seconds else None


def fmt(v, digits=2):
    if v is None:
        return "-"
    if v >= 100:
        return "%.0f" % v
    if v >= 10:
        return "%.1f" % v
    return "%.*f" % (digits, v)


def ratio_columns(labels):
    """Which (numerator, denominator) pairs the tables show."""
    peers = [l for l in labels if l not in ("limit",) and not l.startswith("ours")]
    order = ["openblas", "blis", "blis-skx", "openblas-haswell"]
    peers.sort(key=lambda l: (order.index(l) if l in order else len(order), l))
    variants = sorted(l for l in labels if l.startswith("ours-"))
    # OpenBLAS on its AVX2 kernels is the yardstick of our forced-ISA runs, when there are any.
    # A peer measured beside its own run of ours (label ours@<peer>) is divided by that run.
    cols = [("ours@" + p if "ours@" + p in labels else "ours", p) for p in peers
            if not (p == "openblas-haswell" and variants)]
    for variant in variants:
        cols.append((variant, "openblas-haswell" if "openblas-haswell" in labels else "openblas"))
    return cols


def tables(results, meta, family_filter):
    labels = sorted({l for per in results.values() for l in per})
    cols = ratio_columns(labels)
    families = []
    for key, p in meta.items():
        if p["family"] not in families:
            families.append(p["family"])
    out = []
    for fam in families:
        if family_filter and fam not in family_filter:
            continue
        rows = [(key, p) for key, p in meta.items() if p["family"] == fam and (p["op"], p["size"]) in results]
        if not rows:
            continue
        has_sum = any(p.get("sum_limit") for _, p in rows)
        has_bw = any(p.get("bw_limit") for _, p in rows)
        head = ["op", "size", "ours", "ours GB/s"] + [
            "%s / %s" % c if c[0] != "ours" and not c[0].startswith("ours@") else "x " + c[1] for c in cols]
        if has_sum:
            head.append("/ sum limit")
        if has_bw:
            head.append("/ read bw")
        out.append("### %s\n" % fam)
        out.append("| " + " | ".join(head) + " |")
        out.append("|" + "|".join(["---", "---:"] + ["---:"] * (len(head) - 2)) + "|")
        for key, p in rows:
            per = results[(p["op"], p["size"])]
            unit_text, what = UNIT_TEXT.get(p.get("unit", "items"), UNIT_TEXT["items"])
            is_limit = "ours" not in per and "limit" in per
            main = per.get("limit") if is_limit else per.get("ours")
            cells = [("*%s (limit)*" % p["op"]) if is_limit else p["op"], p["size"]]
            cells.append("%s %s" % (fmt(rate(p, what, main)), unit_text) if main else "-")
            cells.append(fmt(rate(p, "bytes", main)) if main else "-")
            for num, den in cols:
                t_num, t_den = per.get(num), per.get(den)
                cells.append(fmt(t_den / t_num) if (t_num and t_den and not is_limit) else "-")
            if has_sum:
                lim = results.get((p.get("sum_limit"), p["size"]), {}).get("limit") if p.get("sum_limit") else None
                lp = meta.get("%s/%s" % (p.get("sum_limit"), p["size"]))
                if main and lim and lp and not is_limit:
                    cells.append(fmt(rate(p, "items", main) / rate(lp, "items", lim)))
                else:
                    cells.append("-")
            if has_bw:
                lim = results.get((p.get("bw_limit"), p["size"]), {}).get("limit") if p.get("bw_limit") else None
                lp = meta.get("%s/%s" % (p.get("bw_limit"), p["size"]))
                if main and lim and lp and not is_limit and p.get("bytes"):
                    cells.append(fmt(rate(p, "bytes", main) / rate(lp, "bytes", lim)))
                else:
                    cells.append("-")
            out.append("| " + " | ".join(cells) + " |")
        out.append("")
    return "\n".join(out)


def describe(contexts, command, clock, stat="median"):
    lines = ["Command: `%s`" % command]
    main = contexts.get("main", next(iter(contexts.values()), {}))
    if main:
        caches = ", ".join("L%d%s %d KiB" % (c["level"], "d" if c["type"] == "Data" else "", c["size"] // 1024)
                           for c in main.get("caches", []) if c["type"] in ("Data", "Unified"))
        lines.append("Machine: %s, %s CPUs at %s MHz (%s), load average %s; %s" % (
            main.get("host_name", "?"), main.get("num_cpus", "?"), main.get("mhz_per_cpu", "?"), caches,
            " ".join("%.2f" % x for x in main.get("load_avg", [])), main.get("date", "")))
    for run, ctx in contexts.items():
        bits = []
        for key in ("openblas_core", "blis_arch", "ours_isa"):
            if key in ctx:
                bits.append("%s=%s" % (key, ctx[key]))
        if bits:
            lines.append("Run %s: %s" % (run, ", ".join(bits)))
    skx = contexts.get("blis-skx", {})
    if skx and skx.get("blis_arch") not in (None, "skx"):
        lines.append("**Warning**: the blis-skx run reports BLIS sub-configuration %s, not skx." % skx.get("blis_arch"))
    lines.append("Times: %s of the repetitions, %s. " % (
        "median" if stat == "median" else "minimum",
        "CPU time of the benchmark thread" if clock == "cpu" else "wall time") +
                 "Ratios are throughput ours / peer (peer time / our time): > 1 means we are faster. "
                 "'/ sum limit' is our element rate over a one-accumulator sequential sum of the same "
                 "precision and length; '/ read bw' our byte rate over a vector read loop of the same length.")
    return "\n".join(lines)


# ---- Thread scaling ----

def split_threads(op):
    """("dgemm", 4) for a threaded case's op "dgemm_t4", else None."""
    m = re.fullmatch(r"(.+)_t(\d+)", op)
    return (m.group(1), int(m.group(2))) if m else None


def scaling_table(results, meta):
    """Per (operation, size): GFLOP/s of every library at every thread count, and our parallel
    efficiency (rate at t threads over t times our rate on one)."""
    series = {}  # (base op, size) -> {threads: point}
    for key, p in meta.items():
        st = split_threads(p["op"])
        if st and (p["op"], p["size"]) in results:
            series.setdefault((st[0], p["size"]), {})[st[1]] = p
    if not series:
        return ""
    labels = sorted({l for per in results.values() for l in per}, key=lambda l: (l != "ours", l))
    out = ["### thread scaling (GFLOP/s; efficiency = ours at t / (t x ours at 1))\n",
           "| op | size | threads | " + " | ".join(labels) + " | efficiency |",
           "|---|---:|---:|" + "---:|" * (len(labels) + 1)]
    for (op, size), by_t in series.items():
        one = by_t.get(1)
        one_rate = rate(one, "flops", results[(one["op"], size)].get("ours")) if one else None
        for t in sorted(by_t):
            p = by_t[t]
            per = results[(p["op"], size)]
            cells = [op, size, str(t)] + [fmt(rate(p, "flops", per.get(l))) for l in labels]
            ours = rate(p, "flops", per.get("ours"))
            cells.append(fmt(ours / (t * one_rate)) if ours and one_rate else "-")
            out.append("| " + " | ".join(cells) + " |")
    return "\n".join(out) + "\n"


def plot_threads(results, meta, path):
    try:
        import matplotlib
    except ImportError:
        sys.exit("--plot needs matplotlib: run the script with Debian's /usr/bin/python3")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    series = {}
    for key, p in meta.items():
        st = split_threads(p["op"])
        if st and (p["op"], p["size"]) in results:
            series.setdefault((st[0], p["size"]), {})[st[1]] = p
    keys = sorted(series, key=lambda k: (k[0], int(k[1])))
    cols = min(4, len(keys))
    rows = (len(keys) + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(4.5 * cols, 3.5 * rows), squeeze=False)
    every = sorted({l for per in results.values() for l in per}, key=lambda l: (l != "ours", l))
    for ax, key in zip([a for r in axes for a in r], keys):
        by_t = series[key]
        for i, label in enumerate(every):
            xs = [t for t in sorted(by_t) if results[(by_t[t]["op"], key[1])].get(label)]
            ys = [rate(by_t[t], "flops", results[(by_t[t]["op"], key[1])][label]) for t in xs]
            if xs:
                ax.plot(xs, ys, marker="o", label=label, color="C%d" % i, linewidth=2.5 if label == "ours" else 1.5)
        ax.set_title("%s n = %s" % key)
        ax.set_xlabel("threads")
        ax.set_ylabel("GFLOP/s")
        ax.grid(True, alpha=0.3)
        ax.legend()
    for ax in [a for r in axes for a in r][len(keys):]:
        ax.axis("off")
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    print("# plot written to %s" % path, file=sys.stderr)


# ---- Plot ----

def plot(results, meta, which, path):
    try:
        import matplotlib
    except ImportError:
        sys.exit("--plot needs matplotlib: run the script with Debian's /usr/bin/python3 "
                 "(package python3-matplotlib), e.g. as bench/run_compare.py")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    wanted = [w for w in which.split(",") if w]
    ops = []
    for key, p in meta.items():
        if (p["op"] in wanted or p["family"] in wanted) and p["op"] not in ops and re.fullmatch(r"\d+", p["size"]):
            ops.append(p["op"])
    if not ops:
        sys.exit("nothing to plot for %s" % which)
    # One colour per library across all panels.
    # ours@<peer> (our run beside one peer) only divides that peer's column; the plot shows the main run.
    every = sorted({l for per in results.values() for l in per if not l.startswith("ours@")},
                   key=lambda l: (not l.startswith("ours"), l))
    colour = {l: "C%d" % (i % 10) for i, l in enumerate(every)}
    cols = min(3, len(ops))
    rows = (len(ops) + cols - 1) // cols
    fig, axes = plt.subplots(rows, cols, figsize=(5.5 * cols, 4 * rows), squeeze=False)
    for ax, op in zip([a for r in axes for a in r], ops):
        points = sorted((p for p in meta.values() if p["op"] == op and re.fullmatch(r"\d+", p["size"])),
                        key=lambda p: p["n"])
        what = "flops" if any(p.get("flops") for p in points) else "items"
        labels = sorted({l for p in points for l in results.get((op, p["size"]), {}) if not l.startswith("ours@")},
                        key=lambda l: (not l.startswith("ours"), l))
        for label in labels:
            xs, ys = [], []
            for p in points:
                t = results.get((op, p["size"]), {}).get(label)
                if t:
                    xs.append(p["n"])
                    ys.append(rate(p, what, t))
            if xs:
                ax.plot(xs, ys, marker="o", label=label, color=colour[label],
                        linewidth=2.5 if label == "ours" else 1.5)
        ax.set_xscale("log", base=2)
        ax.set_title(op)
        ax.set_xlabel("n")
        ax.set_ylabel("GFLOP/s" if what == "flops" else "elements/ns")
        ax.grid(True, alpha=0.3)
        ax.legend()
    for ax in [a for r in axes for a in r][len(ops):]:
        ax.axis("off")
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    print("# plot written to %s" % path, file=sys.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bench", default=find_exe("tarnblas_bench"), help="benchmark executable")
    ap.add_argument("--bench-isa", default=find_exe("tarnblas_bench_isa"),
                    help="the executable built with the ISA hook (for --ours-isa)")
    ap.add_argument("--filter", default="", help="--benchmark_filter regex, e.g. '^d(dot|axpy)/'")
    ap.add_argument("--family", action="append", default=[], help="only this family (repeatable): its cases run, its table prints")
    ap.add_argument("--repetitions", type=int, default=3, help="repetitions per case; the median counts")
    ap.add_argument("--stat", choices=["median", "min"], default="median",
                    help="which repetition counts: the median (default) or the fastest, which on a host "
                         "whose speed drifts with its neighbours' load is the least disturbed one "
                         "(use it with --interleave and five or more repetitions)")
    ap.add_argument("--min-time", type=float, default=0.05, help="seconds per repetition (default 0.05)")
    ap.add_argument("--time", choices=["cpu", "real"], default="cpu",
                    help="which time the rates use: the benchmark thread's CPU time (default; robust on a "
                         "shared machine, where other processes take the CPU away) or wall time")
    ap.add_argument("--interleave", action="store_true", help="interleave repetitions of different cases")
    ap.add_argument("--no-blis-skx", action="store_true", help="skip the run with BLIS forced to skx")
    ap.add_argument("--openblas-haswell", action="store_true",
                    help="also run OpenBLAS forced to its AVX2 kernels (OPENBLAS_CORETYPE=Haswell)")
    ap.add_argument("--ours-isa", action="append", default=[], choices=["avx2", "portable", "avx512"],
                    help="also run our kernels forced to this ISA (needs target tarnblas_bench_isa)")
    ap.add_argument("--out", help="also write the tables (markdown) to this file")
    ap.add_argument("--json-dir", help="keep the raw JSON reports here (default: a temporary folder)")
    ap.add_argument("--from-json", help="do not run: read the reports a previous --json-dir kept")
    ap.add_argument("--plot", help="ops or families to plot, comma-separated (e.g. dgemm or level3)")
    ap.add_argument("--plot-file", default="bench.png", help="PNG path for --plot")
    ap.add_argument("--verbose", action="store_true", help="show the benchmark console output")
    ap.add_argument("--threads", help="thread counts, comma-separated (e.g. 1,2,4,8): run the threaded level-3 "
                                      "cases (tarnblas_bench_threads) instead, wall time, and print the scaling")
    ap.add_argument("--bench-threads", default=find_exe("tarnblas_bench_threads"),
                    help="the threaded benchmark executable (for --threads)")
    args = ap.parse_args()
    if args.threads:
        args.time = "real"  # the work of several threads: only wall time measures it
        if not os.path.exists(args.bench_threads):
            sys.exit("no %s: cmake --build <dir> --target tarnblas_bench_threads" % args.bench_threads)

    results, meta, contexts = {}, {}, {}
    if args.from_json:
        for fname in sorted(os.listdir(args.from_json)):
            if fname.endswith(".json") and not fname.endswith(".points.json"):
                name = fname[:-5]
                relabel = {"blis-skx": {"blis": "blis-skx", "ours": "ours@blis-skx"},
                           "openblas-haswell": {"openblas": "openblas-haswell"}}.get(
                    name, {"ours": name} if name.startswith("ours-") else {})
                load(os.path.join(args.from_json, fname), os.path.join(args.from_json, name + ".points.json"),
                     relabel, results, meta, contexts, name, args.time, args.stat)
    else:
        if not args.threads and not os.path.exists(args.bench):
            sys.exit("no benchmark executable at %s: build it first (see bench/README.md)" % args.bench)
        if args.ours_isa and not os.path.exists(args.bench_isa):
            sys.exit("no %s: cmake --build <dir> --target tarnblas_bench_isa" % args.bench_isa)
        outdir = args.json_dir or tempfile.mkdtemp(prefix="tarnbench-")
        os.makedirs(outdir, exist_ok=True)
        for run in plan_runs(args):
            report, points = execute(run, args, outdir)
            load(report, points, run.relabel, results, meta, contexts, run.name, args.time, args.stat)
        print("# reports kept in %s" % outdir, file=sys.stderr)

    command = " ".join(["bench/run_compare.py"] + [a if re.fullmatch(r"[\w.,=/:+-]+", a) else "'%s'" % a
                                                  for a in sys.argv[1:]])
    text = describe(contexts, command, args.time, args.stat) + "\n\n" + tables(results, meta, args.family)
    text += "\n" + scaling_table(results, meta)
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")
    if args.plot and args.threads:
        plot_threads(results, meta, args.plot_file)
    elif args.plot:
        plot(results, meta, args.plot, args.plot_file)


if __name__ == "__main__":
    main()
