"""jlauncher as a Windows service, end to end under Wine's real service control manager in the
build tree's prefix: services are created, started, controlled, queried and deleted with sc.exe or
through the API by tests/harness/svcprobe.exe, which also reads the launcher process's exit code
and watches which states the service reports (NotifyServiceStatusChangeW). The Java program is
fakejava, configured to run until the test creates a file, to end with a given code, or to be
still starting (asleep before it records its run)."""
import itertools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import time

import corvane
from corvane import win_path

JLAUNCHER = corvane.build_path("launcher", "jlauncher.exe")
FAKEJAVA = corvane.build_path("tests", "fakejava", "java11", "java.exe")
PROBE = corvane.build_path("tests", "svcprobe.exe")

STOPPED, START_PENDING, STOP_PENDING, RUNNING = 1, 2, 3, 4
SERVICE_CONTROL_STOP = 1
ERROR_SERVICE_SPECIFIC_ERROR = 1066

VRX = ("vrx.nl.java.launcher.main.class=com.example.Main\n"
       "vrx.class.path=lib\\a.jar\n"
       "vrx.nl.valid.vm.list=J2\n")

# Bounds that only keep a broken run from hanging; nothing is asserted on time.
PATIENCE = 60

_names = itertools.count()


def mask(*states):
    """The SERVICE_NOTIFY_* bits of service states."""
    return sum(1 << (state - 1) for state in states)


class Probe:
    """svcprobe.exe, kept running for one test: one command in, one JSON answer out."""

    def __init__(self):
        env = dict(os.environ, WINEDEBUG="-all")
        self.process = subprocess.Popen([corvane.WINE_RUN, PROBE], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=env)

    def __call__(self, *fields):
        self.process.stdin.write(("\t".join(str(f) for f in fields) + "\n").encode("utf-8"))
        self.process.stdin.flush()
        ready, _, _ = select.select([self.process.stdout], [], [], PATIENCE * 2)
        line = self.process.stdout.readline() if ready else b""
        if not line:
            raise AssertionError("svcprobe gave no answer to %r" % (fields,))
        return json.loads(line)

    def watch(self, name, *states):
        """Watches for the first report of any of `states`; returns the watch's id."""
        return self("watch", name, mask(*states))["watch"]

    def watches(self, *ids):
        """The watches `ids`, once all of them fired (or PATIENCE ran out)."""
        deadline = time.monotonic() + PATIENCE
        while True:
            found = self("watches")["watches"]
            chosen = [found[i] for i in ids]
            if all(w["fired"] for w in chosen) or time.monotonic() > deadline:
                return chosen
            time.sleep(0.05)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=PATIENCE)
        self.process.stdout.close()


class ServiceCase(corvane.ScratchTestCase):
    """A scratch folder with the launcher as app\\app.exe and its app.vrx, and fakejava as
    jdk\\java.exe; services made by the test are stopped and deleted afterwards."""

    def setUp(self):
        super().setUp()
        os.makedirs(self.path("app"))
        os.makedirs(self.path("jdk"))
        self.exe = self.path("app", "app.exe")
        shutil.copyfile(JLAUNCHER, self.exe)
        with open(self.path("app", "app.vrx"), "w", newline="\r\n") as f:
            f.write(VRX)
        self.java = self.path("jdk", "java.exe")
        shutil.copyfile(FAKEJAVA, self.java)
        self.release = self.path("release")
        self.probe = Probe()
        self.services = []

    def tearDown(self):
        # Services still running are stopped and deleted. A program of this test that a fault kept
        # alive (a launcher, a Java program) is ended, so that nothing outlives the test.
        for name in self.services:
            self.probe("control", name, SERVICE_CONTROL_STOP)
            self.probe("delete", name)
        self.probe.close()
        deadline = time.monotonic() + 5
        while self.unix_processes(self.dir) and time.monotonic() < deadline:
            time.sleep(0.1)
        for pid in self.unix_processes(self.dir):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        super().tearDown()

    def configure(self, text):
        with open(self.path("jdk", "fakejava.cfg"), "w") as f:
            f.write(text)

    def run_until_released(self, exit_code=0):
        self.configure("until=%s\nexit=%d\n" % (win_path(self.release), exit_code))

    def command_line(self, name, vm=True, extra="one two"):
        line = '"%s" -qmvrxservice %s' % (win_path(self.exe), name)
        if vm:
            line += " VRX_VM %s" % win_path(self.java)
        return line + (" " + extra if extra else "")

    def service(self, name=None, **kwargs):
        """Creates a service that runs the launcher and returns its name."""
        name = name or "corvane-e2e-%d-%d" % (os.getpid(), next(_names))
        created = self.probe("create", name, self.command_line(name, **kwargs))
        self.assertTrue(created["ok"], created)
        self.services.append(name)
        return name

    def start(self, name):
        """Starts the service and returns the launcher's process id."""
        started = self.probe("start", name)
        self.assertTrue(started["ok"], started)
        self.assertTrue(started["attached"], started)
        return started["pid"]

    def exit_code(self, pid):
        ended = self.probe("wait", pid, PATIENCE * 1000)
        self.assertTrue(ended["ended"], ended)
        return ended["code"]

    def java_runs(self, count=1):
        """The runs fakejava recorded, once there are `count` of them (or PATIENCE ran out)."""
        record = self.path("jdk", "fakejava.record")
        deadline = time.monotonic() + PATIENCE
        while True:
            runs = []
            if os.path.exists(record):
                with open(record, encoding="utf-8") as f:
                    runs = [json.loads(line) for line in f if line.endswith("\n")]
            if len(runs) >= count or time.monotonic() > deadline:
                return runs
            time.sleep(0.05)

    @staticmethod
    def unix_processes(path):
        """The Unix process ids of the Windows programs whose command line begins with the Windows
        form of `path` (Wine shows a program's command line as its Unix one)."""
        found = []
        for entry in os.listdir("/proc"):
            try:
                with open(os.path.join("/proc", entry, "cmdline"), "rb") as f:
                    text = f.read().decode("utf-8", "replace")
            except OSError:
                continue
            if entry.isdigit() and text.startswith(win_path(path)):
                found.append(int(entry))
        return found

    def assertQuery(self, name, state, win32=0, specific=0):
        status = self.probe("query", name)
        self.assertEqual((status["state"], status["win32ExitCode"], status["serviceExitCode"]),
                         (state, win32, specific), status)


class ServiceRuns(ServiceCase):
    def test_start_reports_pending_then_running_and_the_program_gets_its_arguments(self):
        # The VM named on the service's command line, or found by the launcher itself (the one
        # the property file records).
        cases = {
            "named with VRX_VM": ("", True, ["VRX_VM", win_path(self.java).replace("\\", "\\\\")]),
            "recorded in the .vrx": ("vrx.nl.current.vm=%s\n" % win_path(self.java).replace("\\", "\\\\"),
                                     False, []),
        }
        for count, (label, (properties, vm, arguments)) in enumerate(cases.items(), 1):
            with self.subTest(label):
                with open(self.path("app", "app.vrx"), "w", newline="\r\n") as f:
                    f.write(VRX + properties)
                self.release = self.path("release-" + label.replace(" ", "-"))
                self.run_until_released()
                name = self.service(vm=vm)
                first = self.probe.watch(name, START_PENDING, RUNNING)
                running = self.probe.watch(name, RUNNING)
                self.start(name)
                first, running = self.probe.watches(first, running)
                self.assertEqual((first["state"], running["state"]), (START_PENDING, RUNNING))
                status = self.probe("query", name)
                self.assertEqual((status["state"], status["controls"]), (RUNNING, 1), status)

                runs = self.java_runs(count)
                self.assertEqual(len(runs), count, runs)
                java = runs[-1]
                self.assertIn("-Xrs", java["args"])
                self.assertEqual(java["mainClass"], "com.example.Main")
                # The .vrx and the temporary property file, then the service's own arguments
                # without the service switch and its name.
                self.assertEqual(java["programArgs"][0], win_path(self.path("app", "app.vrx")).replace("\\", "/"))
                self.assertEqual(java["programArgs"][2:], arguments + ["one", "two"])
                self.assertNotIn("-qmvrxservice", java["commandLine"])

    def test_stop_terminates_the_program_reports_stop_pending_then_stopped_and_exits_with_0(self):
        self.run_until_released()
        name = self.service()
        running = self.probe.watch(name, RUNNING)
        pid = self.start(name)
        self.probe.watches(running)
        java_pid = self.java_runs()[0]["pid"]
        self.assertTrue(self.probe("attach", java_pid)["ok"])

        # A control the service does not handle changes nothing.
        self.assertTrue(self.probe("control", name, 128)["ok"])
        self.assertQuery(name, RUNNING)
        self.assertFalse(self.probe("wait", java_pid, 0)["ended"])

        first = self.probe.watch(name, STOP_PENDING, STOPPED)
        last = self.probe.watch(name, STOPPED)
        stopped = self.probe("control", name, SERVICE_CONTROL_STOP)
        self.assertTrue(stopped["ok"], stopped)
        self.assertEqual(self.exit_code(pid), 0)
        # The program never got its file: it was terminated, with exit code 0.
        self.assertEqual(self.exit_code(java_pid), 0)
        first, last = self.probe.watches(first, last)
        self.assertEqual((first["state"], last["state"]), (STOP_PENDING, STOPPED))
        # Nothing was reported after "stopped".
        self.assertQuery(name, STOPPED)

    def test_program_that_ends_by_itself(self):
        for code in (0, 3):
            with self.subTest(exit=code):
                self.release = self.path("release-%d" % code)
                self.run_until_released(code)
                name = self.service()
                running = self.probe.watch(name, RUNNING)
                pid = self.start(name)
                self.probe.watches(running)
                stopping = self.probe.watch(name, STOP_PENDING, STOPPED)
                open(self.release, "w").close()
                self.assertEqual(self.exit_code(pid), code)
                if code == 0:
                    self.assertEqual(self.probe.watches(stopping)[0]["state"], STOP_PENDING)
                    self.assertQuery(name, STOPPED)
                else:
                    # No SERVICE_STOPPED, so that the manager's recovery actions apply. Wine's
                    # manager does not notice the process's end and keeps the last report.
                    self.assertFalse(self.probe("watches")["watches"][stopping]["fired"])
                    self.assertQuery(name, RUNNING)

    def test_stop_while_the_program_is_still_starting(self):
        # The program sleeps before it records its run: a stop sent as soon as the manager lets it
        # through finds it still starting.
        self.configure("sleep=%d\n" % (PATIENCE * 1000))
        name = self.service()
        first = self.probe.watch(name, START_PENDING, RUNNING, STOP_PENDING)
        second = self.probe.watch(name, RUNNING, STOP_PENDING)
        pid = self.start(name)
        stopped = self.probe("stop", name)
        self.assertTrue(stopped["ok"], stopped)
        self.assertEqual(self.exit_code(pid), 0)
        first, second = self.probe.watches(first, second)
        self.assertEqual(first["state"], START_PENDING)
        self.assertIn(second["state"], (RUNNING, STOP_PENDING))
        self.assertQuery(name, STOPPED)
        # The program was ended before it got anywhere, and nothing of it is left running.
        self.assertFalse(os.path.exists(self.path("jdk", "fakejava.record")))
        self.assertEqual(self.unix_processes(self.java), [])

    def test_service_name_of_255_characters(self):
        self.run_until_released()
        prefix = "corvane-e2e-%d-%d-" % (os.getpid(), next(_names))
        name = self.service(prefix + "n" * (255 - len(prefix)))
        running = self.probe.watch(name, RUNNING)
        pid = self.start(name)
        self.assertEqual(self.probe.watches(running)[0]["state"], RUNNING)
        self.assertTrue(self.probe("control", name, SERVICE_CONTROL_STOP)["ok"])
        self.assertEqual(self.exit_code(pid), 0)
        self.assertQuery(name, STOPPED)


def sc(*args):
    result = subprocess.run([corvane.WINE_RUN, "sc"] + list(args), capture_output=True, timeout=PATIENCE,
                            env=dict(os.environ, WINEDEBUG="-all"))
    return result.stdout.decode("utf-8", "replace")


def sc_query(name):
    """STATE, WIN32_EXIT_CODE and SERVICE_EXIT_CODE as `sc query` shows them."""
    text = sc("query", name)
    values = [re.search(r"%s\s*:\s*(\d+)" % key, text) for key in ("STATE", "WIN32_EXIT_CODE", "SERVICE_EXIT_CODE")]
    if not all(values):
        raise AssertionError("unexpected sc query output:\n" + text)
    return tuple(int(v.group(1)) for v in values)


class ServiceFailures(ServiceCase):
    def test_a_failed_launch_stops_the_service_with_the_launchers_exit_code(self):
        # Registered, started and queried with sc.exe, as the README shows.
        cases = {
            "no usable VM": ("", False, 3),
            # CreateProcessW fails: the working directory does not exist.
            "the Java process cannot be created": ("vrx.user.dir=%s\n" % win_path(self.path("missing")), True, 4),
        }
        for label, (properties, vm, code) in cases.items():
            with self.subTest(label):
                with open(self.path("app", "app.vrx"), "w", newline="\r\n") as f:
                    f.write(VRX + properties)
                name = "corvane-e2e-%d-%d" % (os.getpid(), next(_names))
                self.services.append(name)
                sc("create", name, "binPath=", self.command_line(name, vm=vm))
                sc("start", name)
                deadline = time.monotonic() + PATIENCE
                while sc_query(name)[0] != STOPPED and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(sc_query(name), (STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, code))
                self.assertFalse(os.path.exists(self.path("jdk", "fakejava.record")))

    def test_the_error_line_goes_to_the_event_log(self):
        # Started by hand, the dispatcher refuses at once; a service has no console, so the error
        # line goes to the event log under the service's name. Wine keeps no event log: its
        # ReportEventW shows each entry on the "eventlog" debug channel instead.
        result = corvane.run_windows(self.exe, ["-qmvrxservice", "MyService", "VRX_VM", win_path(self.java)],
                                     extra_env={"WINEDEBUG": "-all,err+eventlog,fixme+advapi"})
        self.assertEqual(result.code, 1, result)
        self.assertIn('RegisterEventSourceW ((null),L"MyService")', result.stderr)
        self.assertIn('err:eventlog:ReportEventW L"Veltrun Error: service \\"MyService\\" cannot run: only the '
                      'service control manager can start it with -qmvrxservice (Windows error 1063)"', result.stderr)
        self.assertFalse(os.path.exists(self.path("jdk", "fakejava.record")))


if __name__ == "__main__":
    corvane.main()
