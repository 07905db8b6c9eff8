"""How long the launcher takes to start a Java program under Wine, run by hand (never by ctest):
    python3 bench/launcher_start.py [--runs N] [--build build/win64]

Three two-process chains, timed from Windows itself (launchtime.exe) so that starting Wine from
Unix is not in the figures, taking turns in every round:
  - search: jlauncher finding its VM through the standard search, with 10 VMs registered (five in
    each registry view) and 5 folders on PATH (two of them holding a java.exe), then starting it;
  - named: jlauncher starting the VM named with VRX_VM;
  - chain: a starter that does no work (runexe.exe) starting the same fakejava directly.
Prints the median milliseconds of each and the ratios to the chain. Uses the build tree's Wine
prefix (its registry gets the test keys, removed at the end): do not run it beside the tests."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WINE = "/usr/lib/wine/wine64"


def win(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def reg_import(text, env):
    with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16") as f:
        f.write(text)
    try:
        subprocess.run([WINE, "reg", "import", win(f.name)], env=env, check=True, capture_output=True)
    finally:
        os.unlink(f.name)


def clear_java_keys(env):
    reg_import("Windows Registry Editor Version 5.00\r\n\r\n"
               "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft]\r\n\r\n"
               "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\JavaSoft]\r\n\r\n", env)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "win64"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    fakejava = os.path.join(build, "tests", "fakejava")
    env = dict(os.environ, WINEPREFIX=os.path.join(build, "wineprefix"), WINEDEBUG="-all")

    scratch = tempfile.mkdtemp(prefix="launchbench")
    try:
        keys = ["Windows Registry Editor Version 5.00", ""]
        for n in range(10):
            home = os.path.join(scratch, "vm%d" % n)
            os.makedirs(os.path.join(home, "bin"))
            shutil.copyfile(os.path.join(fakejava, "java", "java.exe"), os.path.join(home, "bin", "java.exe"))
            view = "SOFTWARE\\JavaSoft" if n % 2 else "SOFTWARE\\Wow6432Node\\JavaSoft"
            keys += ["[HKEY_LOCAL_MACHINE\\%s\\JRE\\1.8.0_%d]" % (view, 100 + n),
                     '"JavaHome"="%s"' % win(home).replace("\\", "\\\\"), '"MicroVersion"="0"', ""]
        reg_import("\r\n".join(keys) + "\r\n", env)

        path = []
        for n in range(5):
            folder = os.path.join(scratch, "path%d" % n)
            os.makedirs(folder)
            if n in (1, 3):
                shutil.copyfile(os.path.join(fakejava, "java11", "java.exe"), os.path.join(folder, "java.exe"))
            path.append(win(folder))
        java = win(os.path.join(scratch, "path1", "java.exe"))

        app = os.path.join(scratch, "app")
        os.makedirs(app)
        shutil.copyfile(os.path.join(build, "launcher", "jlauncher.exe"), os.path.join(app, "app.exe"))
        with open(os.path.join(app, "app.vrx"), "w") as f:
            f.write("vrx.nl.java.launcher.main.class=com.example.Main\nvrx.class.path=lib\\a.jar\n"
                    "vrx.nl.valid.vm.list=J2\n")
        temp = os.path.join(scratch, "temp")
        os.makedirs(temp)

        launcher = '"%s"' % win(os.path.join(app, "app.exe"))
        command = [WINE, os.path.join(build, "bench", "launchtime.exe"), str(args.runs),
                   "--env", "TEMP=" + win(temp), "--env", "TMP=" + win(temp),
                   "--env", "PATH=" + ";".join(path + ["C:\\windows\\system32", "C:\\windows"]),
                   "search=" + launcher,
                   "named=%s VRX_VM %s" % (launcher, java),
                   "chain=\"%s\" -- %s" % (win(os.path.join(build, "tests", "runexe.exe")), java)]
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("benchmark: launchtime failed: %s %s" % (done.stdout, done.stderr))
        medians = {}
        for line in done.stdout.splitlines():
            name, median = line.split()[:2]
            medians[name] = float(median)
        load = os.getloadavg()[0]
        print("launcher start under Wine, median of %d runs (load average %.2f)" % (args.runs, load))
        for name in ("search", "named", "chain"):
            print("  %-7s %7.1f ms  %.2f of the chain" % (name, medians[name], medians[name] / medians["chain"]))
    finally:
        clear_java_keys(env)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
