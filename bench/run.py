"""Extraction and build benchmark, run by hand (never by ctest):
    python3 bench/run.py [--runs N] [--jdk FOLDER] [--build build/native] [--win64 build/win64]

Two payloads, both written by sfxbuild (flags 0x0808, data descriptors): a Java runtime tree and
the synthetic tree of payloads.py. Each is extracted by the archive engine (alextract) and, in
the same run, by the engine with zlib's decoder (the Windows builds'), Info-ZIP unzip, bsdtar,
7zz and Python's zipfile; the figures are the median wall time of N rounds after a warm-up round
(the tools take turns in each round), the ratios to unzip's and bsdtar's times and the peak
resident memory. Then sfxbuild, on every processor and on one thread, is timed against `zip -6`
on the runtime tree. When the win64 tree is built, the stub itself (`sfxstub.exe -i silent`)
unpacks the runtime tree's installer under Wine, against the engine natively on the same file,
with its own decoder and with zlib's. A summary ends the report: each figure against the peer
to beat. Everything runs on a warm page cache in a scratch folder below /tmp that is removed at
the end; the load average before each part is printed, since other work on the machine shows
in every figure."""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def measure(command, cwd=None, before=None):
    """Wall seconds and peak resident KiB of one run of the command. The peak comes from GNU
    time, whose small process is the one that forks the command: a child forked from this
    Python process would count Python's own pages before its exec."""
    if before:
        before()
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, cwd=cwd,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    # Every tool must succeed without a warning (unzip exits with 1 on warnings).
    if child.returncode != 0:
        sys.exit("benchmark: %s failed (%d): %s" % (command[0], child.returncode,
                                                   child.stderr.decode(errors="replace").strip()[:400]))
    return elapsed, kib


def interleaved(commands, runs, before, cwd=None):
    """Median seconds and largest peak of each (name, command), the commands taking turns in
    every round so that a busy moment of the machine weighs on all of them alike."""
    samples = {name: [] for name, _ in commands}
    for round in range(runs + 1):
        for name, command in commands:
            sample = measure(command, cwd, before)
            if round > 0:  # round 0 warms the page cache
                samples[name].append(sample)
    return {name: (statistics.median(s[0] for s in got), max(s[1] for s in got)) for name, got in samples.items()}


def fresh(folder):
    def clear():
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    return clear


def build_installer(sfxbuild, stub, tree, launcher, out):
    subprocess.run([sfxbuild, "--quiet", "--stub", stub, "--launcher", launcher, "-o", out, tree], check=True)


def strip_prefix(installer, stub, out):
    """The ZIP behind the program image and the 1028-byte header: the peers get the archive
    alone, so that no tool pays for skipping a prefix."""
    with open(installer, "rb") as f:
        f.seek(os.path.getsize(stub) + 1028)
        with open(out, "wb") as o:
            shutil.copyfileobj(f, o, 1 << 20)


def extractors(alextract, out):
    py = "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])"
    return [
        ("engine", lambda z: [alextract, z, out]),
        ("engine, zlib's decoder", lambda z: [alextract, "--zlib", z, out]),
        ("unzip", lambda z: ["unzip", "-q", "-o", z, "-d", out]),
        ("bsdtar", lambda z: ["bsdtar", "-xf", z, "-C", out]),
        ("7zz", lambda z: ["7zz", "x", "-y", "-bd", "-o" + out, z]),
        ("python", lambda z: [sys.executable, "-c", py, z, out]),
    ]


def describe(tree):
    count = size = 0
    for folder, _, files in os.walk(tree):
        for name in files:
            count += 1
            size += os.path.getsize(os.path.join(folder, name))
    return "%d files, %.1f MB" % (count, size / 1e6)


def load():
    return "load average %.2f %.2f %.2f" % os.getloadavg()


def bench_extraction(title, installer, stub, work, tools, runs):
    """The extractors' table; returns the engine's time over bsdtar's."""
    archive = os.path.join(work, "payload.zip")
    strip_prefix(installer, stub, archive)
    out = os.path.join(work, "out")
    print("\n%s: installer %.1f MB (%s)" % (title, os.path.getsize(installer) / 1e6, load()))
    commands = [(name, command(archive)) for name, command in tools]
    commands.append(("engine, whole installer", tools[0][1](installer)))
    results = interleaved(commands, runs, fresh(out))
    unzip, bsdtar = results["unzip"][0], results["bsdtar"][0]
    print("  %-23s %9s %9s %9s %11s" % ("extractor", "seconds", "/ unzip", "/ bsdtar", "peak KiB"))
    for name, (seconds, rss) in results.items():
        print("  %-23s %9.3f %9.2f %9.2f %11d" % (name, seconds, seconds / unzip, seconds / bsdtar, rss))
    shutil.rmtree(out, ignore_errors=True)
    return results["engine"][0] / bsdtar


def bench_build(tree, sfxbuild, stub, launcher, work, runs):
    """The builders' table; returns sfxbuild's time and archive size over zip -6's."""
    outputs = {"sfxbuild": os.path.join(work, "built.exe"), "sfxbuild -j 1": os.path.join(work, "built-j1.exe"),
               "zip": os.path.join(work, "built.zip")}

    def drop():
        for f in outputs.values():
            if os.path.exists(f):
                os.remove(f)

    def drop_zip():  # zip would add to an archive it finds; sfxbuild replaces its output
        if os.path.exists(outputs["zip"]):
            os.remove(outputs["zip"])

    def sfx(output, *extra):
        return [sfxbuild, "--quiet", *extra, "--stub", stub, "--launcher", launcher, "-o", output, tree]
    print("\nbuild of the runtime tree (%s)" % load())
    results = interleaved([("sfxbuild", sfx(outputs["sfxbuild"])),
                           ("sfxbuild -j 1", sfx(outputs["sfxbuild -j 1"], "-j", "1")),
                           ("zip", ["zip", "-q", "-r", "-6", outputs["zip"], "."])], runs, drop_zip, cwd=tree)
    # The last round's outputs are still there: the archive behind the stub and the header
    # against zip's file, and the installers of both thread counts against each other.
    sizes = {name: os.path.getsize(path) for name, path in outputs.items()}
    archive = sizes["sfxbuild"] - os.path.getsize(stub) - 1028
    with open(outputs["sfxbuild"], "rb") as a, open(outputs["sfxbuild -j 1"], "rb") as b:
        same = a.read() == b.read()
    zip6 = results["zip"][0]
    threads = os.cpu_count() or 1
    print("  %-22s %9s %9s %11s %11s" % ("builder", "seconds", "/ zip -6", "peak KiB", "archive MB"))
    for label, name, size in (("sfxbuild, %d threads" % threads, "sfxbuild", archive),
                              ("sfxbuild -j 1", "sfxbuild -j 1", archive), ("zip -6", "zip", sizes["zip"])):
        seconds, rss = results[name]
        print("  %-22s %9.3f %9.2f %11d %11.1f" % (label, seconds, seconds / zip6, rss, size / 1e6))
    print("  installers of %d threads and of one thread identical: %s" % (threads, "yes" if same else "NO"))
    drop()
    return results["sfxbuild"][0] / zip6, archive / sizes["zip"]


def bench_wine(tree, sfxbuild, alextract, win64, work, runs):
    """The stub under Wine against the engine natively, with its own decoder and with zlib's (the
    stub's); returns the two ratios, or None when the win64 tree is not built."""
    stub, runexe, launcher = (os.path.join(win64, *p) for p in (("sfx", "sfxstub.exe"),
                                                                ("tests", "runexe.exe"),
                                                                ("tests", "testlauncher.exe")))
    wine_run = os.path.join(win64, "wine-run")
    missing = [f for f in (stub, runexe, launcher, wine_run) if not os.path.exists(f)]
    if missing:
        print("\nstub under Wine: skipped, %s not built (cmake --build --preset win64)" % missing[0])
        return None
    # The runtime tree (hard links) with a launcher that ends at once, as an installer's payload.
    payload = os.path.join(work, "wine-tree")
    shutil.copytree(tree, payload, copy_function=os.link)
    os.makedirs(os.path.join(payload, "Windows"))
    shutil.copyfile(launcher, os.path.join(payload, "Windows", "setup.exe"))
    installer = os.path.join(work, "setup.exe")
    build_installer(sfxbuild, stub, payload, "Windows\\setup.exe", installer)
    temp, out = os.path.join(work, "wine-temp"), os.path.join(work, "out")
    windows_temp = "Z:" + temp.replace("/", "\\")

    def clear():
        fresh(temp)()
        fresh(out)()
    print("\nstub under Wine: installer %.1f MB (%s)" % (os.path.getsize(installer) / 1e6, load()))
    # The last row is what starting a program that does nothing costs from here under Wine: it
    # is part of the stub's figure.
    results = interleaved([("sfxstub -i silent, Wine", [wine_run, runexe, "--env", "TEMP=" + windows_temp, "--env",
                                                        "TMP=" + windows_temp, "--", installer, "-i", "silent"]),
                           ("engine natively", [alextract, installer, out]),
                           ("engine natively, zlib", [alextract, "--zlib", installer, out]),
                           ("a program that ends, Wine", [wine_run, runexe, "--", launcher])], runs, clear)
    native = results["engine natively"][0]
    # No peak memory here: the stub runs as a process of Wine's, not as a child that GNU time sees.
    print("  %-26s %9s %9s" % ("run", "seconds", "/ native"))
    for name, (seconds, _) in results.items():
        print("  %-26s %9.3f %9.2f" % (name, seconds, seconds / native))
    for folder in (temp, out, payload):
        shutil.rmtree(folder, ignore_errors=True)
    stub_seconds = results["sfxstub -i silent, Wine"][0]
    return stub_seconds / native, stub_seconds / results["engine natively, zlib"][0]


def default_jdk():
    """The runtime tree the figures were first taken on when it is there, else the first real (not
    linked) JDK folder below /usr/lib/jvm, or None."""
    base = "/usr/lib/jvm"
    names = sorted(os.listdir(base)) if os.path.isdir(base) else []
    names.sort(key=lambda name: name != "temurin-25-jdk-amd64")
    for name in names:
        path = os.path.join(base, name)
        if not os.path.islink(path) and os.path.exists(os.path.join(path, "bin", "java")):
            return path
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jdk", default=default_jdk(),
                        help="a Java runtime tree (default: the first JDK below /usr/lib/jvm)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    parser.add_argument("--win64", default=os.path.join(ROOT, "build", "win64"),
                        help="the win64 build tree, for the stub under Wine (skipped when not built)")
    args = parser.parse_args()
    sfxbuild = os.path.join(args.build, "tools", "sfxbuild", "sfxbuild")
    alextract = os.path.join(args.build, "bench", "alextract")
    if not args.jdk or not os.path.isdir(args.jdk):
        sys.exit("benchmark: no Java runtime tree; name one with --jdk FOLDER")
    for tool in (sfxbuild, alextract):
        if not os.access(tool, os.X_OK):
            sys.exit("benchmark: %s is missing; build the native preset first" % tool)
    for tool in ("unzip", "bsdtar", "7zz", "zip"):
        if shutil.which(tool) is None:
            sys.exit("benchmark: %s is not installed" % tool)

    work = tempfile.mkdtemp(prefix="albench-")
    try:
        stub = os.path.join(work, "stub.exe")
        with open(stub, "wb") as f:
            f.write(b"MZ" + bytes(4094))
        jdk = os.path.join(work, "jdk")
        shutil.copytree(args.jdk, jdk, symlinks=False)  # links resolved: every tool sees the same files
        synthetic = os.path.join(work, "synthetic")
        subprocess.run([sys.executable, os.path.join(HERE, "payloads.py"), synthetic], check=True)
        tools = extractors(alextract, os.path.join(work, "out"))
        print("rounds per figure: %d (median, after a warm-up round)" % args.runs)
        print("runtime tree: %s (%s)" % (args.jdk, describe(jdk)))
        print("synthetic tree: %s" % describe(synthetic))

        installer = os.path.join(work, "jdk.exe")
        build_installer(sfxbuild, stub, jdk, "bin\\java", installer)
        runtime = bench_extraction("runtime tree", installer, stub, work, tools, args.runs)
        build_installer(sfxbuild, stub, synthetic, "app\\text\\d00\\f000.dat", installer)
        synthetic_ratio = bench_extraction("synthetic tree", installer, stub, work, tools, args.runs)
        os.remove(installer)
        build, size = bench_build(jdk, sfxbuild, stub, "bin\\java", work, args.runs)
        wine = bench_wine(jdk, sfxbuild, alextract, args.win64, work, args.runs)

        print("\nsummary: times against the peer measured in the same run (lower is better)")
        print("  extraction, runtime tree     engine / bsdtar -xf       %5.2f  (goal: 0.90 or less)" % runtime)
        print("  extraction, synthetic tree   engine / bsdtar -xf       %5.2f  (goal: 0.90 or less)" % synthetic_ratio)
        print("  build, runtime tree          sfxbuild / zip -6         %5.2f  (goal: 0.60 or less on 2 cores);"
              " archive size / zip -6's %.3f" % (build, size))
        if wine is not None:
            print("  stub under Wine              sfxstub / engine natively %5.2f" % wine[0])
            print("  (same decoder as the stub)   sfxstub / engine, zlib    %5.2f" % wine[1])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
