"""jlauncher chooses its Java by itself, end to end under Wine: every row of the build-property
table, the standard search with the recorded VM, the list search over VMs registered in both
registry views, the JVM specification search with its property check, and the selection report
that VRX_DEBUG turns on. Then the same through installers made by sfxbuild: a payload with a
bundled runtime, one that finds a registered VM through its JVM specification, and ones that find
nothing; the installer returns the launcher's code.

The fakejava copies stand in for Java runtimes; each records its runs in its own file. The
registry is written with reg import in the prefix the programs run in."""
import json
import os
import shutil
import subprocess
import tempfile

import corvane
import stubkit
from corvane import ConsoleSession, build_path, win_path

SESSION = ConsoleSession()
LAUNCHER = build_path("launcher", "jlauncher.exe")
FAKEJAVA = build_path("tests", "fakejava")
WIDTH = 160  # the console width conrun gives the program

VRX = ("vrx.nl.java.launcher.main.class=com.example.Main\n"
       "vrx.class.path=lib\\a.jar\n")

NO_VM = "Veltrun Error: Could not find a valid Java virtual machine to load."
NOT_A_PACK = "The file specified is not a valid VM pack"


def setUpModule():
    SESSION.start()


def tearDownModule():
    SESSION.stop()


def reg_file(keys):
    """The text of a .reg file that first removes the Java keys of both registry views and then
    writes `keys`: {key path below HKEY_LOCAL_MACHINE: {value name: string}}."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    for root in ("SOFTWARE\\JavaSoft", "SOFTWARE\\Wow6432Node\\JavaSoft"):
        lines += ["[-HKEY_LOCAL_MACHINE\\%s]" % root, ""]
    for key, values in keys.items():
        lines.append("[HKEY_LOCAL_MACHINE\\%s]" % key)
        for name, value in values.items():
            lines.append('"%s"="%s"' % (name, value.replace("\\", "\\\\")))
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def import_registry(keys, env):
    """Writes the keys into the registry of the prefix that `env` names (reg import)."""
    with tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16") as f:
        f.write(reg_file(keys))
    try:
        proc = subprocess.run(["/usr/lib/wine/wine64", "reg", "import", win_path(f.name)],
                              env=env, capture_output=True, timeout=120)
        assert proc.returncode == 0, proc
    finally:
        os.unlink(f.name)


def build_prefix_env():
    env = dict(os.environ)
    env.update({"WINEPREFIX": os.environ.get("CORVANE_WINEPREFIX", build_path("wineprefix")),
                "WINEDEBUG": "-all"})
    return env


def unwrapped(screen):
    """The screen's lines with the rows that a long line filled joined again. A row that ended
    in a blank at the last column lost it when the screen was read back; it comes back."""
    lines = []
    previous = ""
    for row in screen.split("\n"):
        if len(previous) >= WIDTH - 1:
            lines[-1] += (" " if len(previous) == WIDTH - 1 else "") + row
        else:
            lines.append(row)
        previous = row
    return [line for line in lines if line]


class Vms:
    """fakejava copies in the scratch folder, each recording its runs in its own file."""

    def __init__(self, test):
        self.test = test
        self.records = {}

    def add(self, name, folder, variant="java", config=""):
        """A Java home `folder` (relative to the scratch folder) with bin\\java.exe of `variant`."""
        home = self.test.path(*folder.split("/"))
        os.makedirs(os.path.join(home, "bin"), exist_ok=True)
        shutil.copyfile(os.path.join(FAKEJAVA, variant, "java.exe"), os.path.join(home, "bin", "java.exe"))
        record = self.test.path("record-%s.json" % name)
        with open(os.path.join(home, "bin", "fakejava.cfg"), "w") as f:
            f.write("record=%s\n%s" % (win_path(record), config))
        self.records[name] = record
        return win_path(home)

    def ran(self):
        """The names of the VMs that ran the program (Verify runs of the property check and
        validator runs left out)."""
        names = []
        for name, record in sorted(self.records.items()):
            if not os.path.exists(record):
                continue
            with open(record, encoding="utf-8") as f:
                runs = [json.loads(line) for line in f if line.strip()]
            if any(run["mainClass"] == "com.example.Main" for run in runs):
                names.append(name)
        return names


class Selection(corvane.ScratchTestCase):
    """jlauncher as app.exe in scratch\\app, on a console of its own."""

    def setUp(self):
        super().setUp()
        self.assertNotIn(".", self.dir, "path hints without dots must stay so")
        self.vms = Vms(self)
        self.temp = self.path("temp")
        os.makedirs(self.temp)
        import_registry({}, SESSION._env())

    def tearDown(self):
        import_registry({}, SESSION._env())
        super().tearDown()

    def install(self, vrx="", build=None, specs=None):
        """The launcher, its property file and, with `build`, a jvmspecs folder holding the build
        properties, Verify.jar and the JVM specification files `specs` ({name: text})."""
        app = self.path("app")
        os.makedirs(os.path.join(app, "lib"), exist_ok=True)
        shutil.copyfile(LAUNCHER, os.path.join(app, "app.exe"))
        with open(os.path.join(app, "app.vrx"), "w") as f:
            f.write(VRX + vrx)
        shutil.rmtree(os.path.join(app, "jvmspecs"), ignore_errors=True)
        if build is not None:
            os.makedirs(os.path.join(app, "jvmspecs"))
            with open(os.path.join(app, "jvmspecs", "jvmspecs.properties"), "w") as f:
                f.write(build)
            with open(os.path.join(app, "jvmspecs", "Verify.jar"), "wb") as f:
                f.write(b"PK")
            for name, text in (specs or {}).items():
                with open(os.path.join(app, "jvmspecs", name), "w") as f:
                    f.write(text)
        return os.path.join(app, "app.exe")

    def bundle(self):
        """A runtime where an installer carries one: Windows\\resource\\jre below the start folder."""
        return self.vms.add("bundled", "start/Windows/resource/jre")

    def run_launcher(self, args=(), debug=False):
        os.makedirs(self.path("start"), exist_ok=True)
        env = {"TMP": win_path(self.temp), "TEMP": win_path(self.temp)}
        if debug:
            env["VRX_DEBUG"] = "True"
        return SESSION.run(self.path("app", "app.exe"), args, cwd=self.path("start"), env=env)


class BuildPolicyRows(Selection):
    def registered(self):
        """A 64-bit Java 11 and a 32-bit Java 8 runtime, each in its own registry view."""
        home64 = self.vms.add("registered64", "reg64", "java11")
        home32 = self.vms.add("registered32", "reg32")
        import_registry({
            "SOFTWARE\\JavaSoft\\JRE\\11.0.2": {"JavaHome": home64},
            "SOFTWARE\\Wow6432Node\\JavaSoft\\JRE\\1.8.0_201": {"JavaHome": home32, "MicroVersion": "0"},
        }, SESSION._env())

    def spec_vms(self):
        """A JVM specification whose two folders (path hints tried on every fixed drive) each hold a
        VM; the property check refuses the first and accepts the second."""
        self.vms.add("foo", "vms/foo", config="property.java.vendor=Foo Corp\n")
        self.vms.add("sun", "vms/sun", config="property.java.vendor=Sun Microsystems Inc.\n")
        folder = self.dir.lstrip("/").replace("/", "\\")
        return ("DESC: two folders\nJVM_EXE: bin\\java.exe\nJVM_PROPERTIES\n\"java.vendor=Sun*\"\n/:\n"
                "PATH_HINT:\n%s\\vms\\foo\n%s\\vms\\sun\n/:\n" % (folder, folder))

    def test_every_row_of_the_build_option_table(self):
        self.registered()
        self.bundle()
        jvm_spec = self.spec_vms()
        specs_on = "build.jvmspec.applicable=true\nbuild.jvmspec.total.num=1\nbuild.jvmspec.0=vms.jvmspec\n"
        not_a_pack = "build.without.vm.not.found.download.url=http://127.0.0.1:9/jre.zip\n"
        direct = "build.without.vm.direct.download.url=ftp://127.0.0.1/jre.zip\n"
        rows = [
            # (name, build properties, valid VM list, args, VMs that ran, exit code, screen text)
            ("withvm 20, JVM specification search", "build.option=withvm\n" + specs_on, "J2", [], ["sun"], 0, None),
            ("withvm 20, list search", "build.option=withvm\nbuild.jvmspec.applicable=false\n", "J2", [],
             ["registered64"], 0, None),
            ("withvm 20, nothing found: bundled", "build.option=withvm\n", "MSJ", [], ["bundled"], 0, None),
            ("withvm 21: bundled", "build.option=withvm\nbuild.with.vm.search.option=21\n" + specs_on, "J2",
             [], ["bundled"], 0, None),
            ("withvm 22: nothing", "build.option=withvm\nbuild.with.vm.search.option=22\n", "J2", [], [], 3,
             NO_VM),
            ("withoutvm 10, JVM specification search", "build.option=withoutvm\n" + specs_on, "MSJ", [], ["sun"],
             0, None),
            ("withoutvm 10, standard search", "build.option=withoutvm\n", "J2", [], ["registered64"], 0, None),
            ("withoutvm 11, nothing found: not a pack",
             "build.option=withoutvm\nbuild.without.vm.search.option=11\n" + not_a_pack, "MSJ", [], [], 3,
             NOT_A_PACK),
            ("withoutvm 11, silent", "build.option=withoutvm\nbuild.without.vm.search.option=11\n" + not_a_pack,
             "MSJ", ["silent"], [], 3, None),
            ("withoutvm 12: not a pack, nothing searched",
             "build.option=withoutvm\nbuild.without.vm.search.option=12\n" + direct, "J2", [], [], 3,
             NOT_A_PACK),
            ("withoutvm 13: nothing", "build.option=withoutvm\nbuild.without.vm.search.option=13\n", "J2", [],
             [], 3, NO_VM),
            ("another option: nothing", "build.option=both\n", "J2", [], [], 3, NO_VM),
            ("VRX_VM beats everything", "build.option=withvm\nbuild.with.vm.search.option=21\n", "J2",
             ["VRX_VM", win_path(self.path("vms", "foo", "bin", "java.exe"))], ["foo"], 0, None),
        ]
        for name, build, valid, args, ran, code, text in rows:
            with self.subTest(name):
                for record in self.vms.records.values():
                    if os.path.exists(record):
                        os.unlink(record)
                self.install("vrx.nl.valid.vm.list=%s\n" % valid, build, {"vms.jvmspec": jvm_spec})
                result = self.run_launcher(args)
                self.assertEqual(self.vms.ran(), ran, result)
                self.assertEqual(result.code, code, result)
                if text:
                    self.assertIn(text, result.screen, result)
                if "silent" in args:
                    self.assertNotIn(NOT_A_PACK, result.screen, result)

    def test_withvm_20_without_a_bundled_runtime_is_string_103(self):
        self.install("vrx.nl.valid.vm.list=J2\n", "build.option=withvm\n")
        result = self.run_launcher()
        self.assertEqual(result.code, 4, result)
        self.assertRegex(result.screen, r"Veltrun Error: Windows error \d+ occured while loading the Java VM")


class StandardSearch(Selection):
    def test_the_recorded_vm_relative_to_the_property_file(self):
        self.vms.add("recorded", "app/jre")
        self.install("vrx.nl.current.vm=jre\\bin\\java.exe\n")
        result = self.run_launcher()
        self.assertEqual((result.code, self.vms.ran()), (0, ["recorded"]), result)
        with open(self.vms.records["recorded"], encoding="utf-8") as f:
            run = json.loads(f.readline())
        temporary = run["programArgs"][1].replace("/", "\\")
        with open(stubkit.unix_path(temporary), "rb") as f:
            self.assertTrue(f.read().decode("latin-1").endswith(
                "vrx.nl.current.vm=%s\r\n" % win_path(self.path("app", "jre", "bin", "java.exe")).replace("\\", "\\\\")))

    def test_bitness_platform_and_highest(self):
        home64 = self.vms.add("jdk7x64", "jdk7", "java")
        home32 = self.vms.add("jre8x86", "jre8", "java")
        import_registry({
            "SOFTWARE\\JavaSoft\\JDK\\1.7.0_80": {"JavaHome": home64, "MicroVersion": "0"},
            "SOFTWARE\\Wow6432Node\\JavaSoft\\JRE\\1.8.0_201": {"JavaHome": home32, "MicroVersion": "0"},
        }, SESSION._env())
        rows = [
            # The 64-bit 1.7 VM outranks the newer 32-bit one without the platform restriction.
            ("J2", "2", "", ["jdk7x64"], 0),
            ("J2", "1", "", ["jdk7x64"], 0),
            ("J2", "3", "", ["jre8x86"], 0),
            # Platform 1 with only a 32-bit VM that matches finds none.
            ("1.8*", "1", "", [], 3),
            # "0": the first candidate in token order; empty: the highest.
            ("1.8* J2", "0", "0", ["jre8x86"], 0),
            ("1.8* J2", "0", "", ["jdk7x64"], 0),
        ]
        for valid, platform, high, ran, code in rows:
            with self.subTest(valid=valid, platform=platform, high=high):
                for record in self.vms.records.values():
                    if os.path.exists(record):
                        os.unlink(record)
                self.install("vrx.nl.valid.vm.list=%s\nvrx.nl.win32.java.launcher.platform=%s\n"
                             "vrx.nl.jvm.high=%s\n" % (valid, platform, high))
                result = self.run_launcher()
                self.assertEqual((self.vms.ran(), result.code), (ran, code), result)


class Report(Selection):
    def test_the_report_says_where_it_looked_and_why(self):
        self.vms.add("foo", "vms/foo", config="property.java.vendor=Foo Corp\n")
        self.vms.add("sun", "vms/sun", config="property.java.vendor=Sun\n")
        home = self.vms.add("jdk7", "jdk7", "java", "validator.exit=3\n")
        import_registry({"SOFTWARE\\JavaSoft\\JDK\\1.7.0_80": {"JavaHome": home, "MicroVersion": "0"}},
                        SESSION._env())
        folder = self.dir.lstrip("/").replace("/", "\\")
        jvm_spec = ("JVM_EXE: bin\\java.exe\nJVM_PROPERTIES\njava.vendor=Sun\n/:\nPATH_HINT:\n"
                "%s\\vms\\none\n%s\\vms\\foo\n%s\\vms\\sun\n/:\n" % (folder, folder, folder))
        build = "build.option=withoutvm\nbuild.jvmspec.applicable=true\nbuild.jvmspec.total.num=1\n" \
                "build.jvmspec.0=vms.jvmspec\n"
        self.install("vrx.nl.valid.vm.list=J2\n", build, {"vms.jvmspec": jvm_spec})
        result = self.run_launcher(debug=True)
        self.assertEqual(self.vms.ran(), ["sun"], result)
        lines = unwrapped(result.screen)
        z = "Z:" + self.dir.replace("/", "\\")
        expected = [
            "VM search: build properties: build.option \"withoutvm\", search option 10, JVM specification search on (1)",
            "VM search: JVM specification 0 (jvmspecs\\vms.jvmspec), path hint %s\\vms\\none on drive Z:: "
            "%s\\vms\\none\\bin\\java.exe: missing file" % (folder, z),
            "VM search: JVM specification 0 (jvmspecs\\vms.jvmspec), path hint %s\\vms\\foo on drive Z:: "
            "%s\\vms\\foo\\bin\\java.exe (JRE 1.8.0_2010, 64-bit): refused by property check, property "
            "java.vendor is \"Foo Corp\", expected \"Sun\"" % (folder, z),
            "VM search: JVM specification 0 (jvmspecs\\vms.jvmspec), path hint %s\\vms\\sun on drive Z:: "
            "%s\\vms\\sun\\bin\\java.exe (JRE 1.8.0_2010, 64-bit): accepted" % (folder, z),
            "VM search: chosen: %s\\vms\\sun\\bin\\java.exe (JRE 1.8.0_2010, 64-bit), from JVM specification 0 "
            "(jvmspecs\\vms.jvmspec), path hint %s\\vms\\sun on drive Z:" % (z, folder),
        ]
        for line in expected:
            self.assertIn(line, lines, "\n".join(lines))

        # The list search: refused by bitness, by token, by version pattern, by validator.
        self.install("vrx.nl.valid.vm.list=JRE 1.9+ bad_1.7*\nvrx.nl.win32.java.launcher.platform=3\n")
        result = self.run_launcher(debug=True)
        self.assertEqual(result.code, 3, result)
        text = "\n".join(unwrapped(result.screen))
        jdk7 = "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK\\1.7.0_80 (64-bit view): " \
               "%s\\jdk7\\bin\\java.exe (JDK 1.7.0_80, 64-bit): " % z
        self.assertIn("list search, token JRE, " + jdk7 + "refused by bitness (platform 3 refuses 64-bit VMs)", text)
        self.install("vrx.nl.valid.vm.list=JRE 1.9+ bad_1.7*\nvrx.nl.win32.java.launcher.platform=2\n")
        text = "\n".join(unwrapped(self.run_launcher(debug=True).screen))
        for reason in ("refused by token JRE", "refused by version pattern 1.9+",
                       "refused by validator exit code 3"):
            self.assertIn(jdk7 + reason, text)
        self.assertIn("VM search: no VM chosen", text)
        self.assertIn(NO_VM, text)

        # Without VRX_DEBUG the console shows no report.
        quiet = self.run_launcher()
        self.assertNotIn("VM search", quiet.screen, quiet)
        self.assertIn(NO_VM, quiet.screen, quiet)


class Installers(corvane.ScratchTestCase):
    """One payload layout, unpacked by the stub on machines with different Java: the launcher's
    JVM specification names the registered runtimes, the build properties ask for the bundled
    runtime when none is found."""

    JVM_SPEC = ("JVM_EXE: bin\\java.exe\nJVM_PROPERTIES\njava.vendor=Sun*\n/:\nPLATFORM_HINT:\n"
            "\\HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8*\\JavaHome\n/:\n")
    BUILD = ("build.option=withvm\nbuild.with.vm.search.option=20\nbuild.jvmspec.applicable=true\n"
             "build.jvmspec.total.num=1\nbuild.jvmspec.0=jre.spec\n")

    def setUp(self):
        super().setUp()
        self.vms = Vms(self)
        import_registry({}, build_prefix_env())

    def tearDown(self):
        import_registry({}, build_prefix_env())
        super().tearDown()

    def installer(self, bundled=False, specs=True):
        tree = self.path("tree")
        os.makedirs(os.path.join(tree, "Windows", "lib"))
        shutil.copyfile(LAUNCHER, os.path.join(tree, "Windows", "setup.exe"))
        with open(os.path.join(tree, "Windows", "setup.vrx"), "w", newline="\r\n") as f:
            f.write(VRX + "vrx.nl.valid.vm.list=J2\n")
        if specs:
            os.makedirs(os.path.join(tree, "Windows", "jvmspecs"))
            for name, text in (("jvmspecs.properties", self.BUILD), ("jre.spec", self.JVM_SPEC), ("Verify.jar", "PK")):
                with open(os.path.join(tree, "Windows", "jvmspecs", name), "w", newline="\r\n") as f:
                    f.write(text)
        if bundled:
            self.vms.add("bundled", "tree/Windows/resource/jre")
        return stubkit.make_installer(tree, self.path("dist", "setup.exe"))

    def run_installer(self, installer):
        return stubkit.run_installer(self.dir, installer, ["-i", "silent"], debug=False)

    def test_a_bundled_runtime_runs_when_nothing_is_installed(self):
        run = self.run_installer(self.installer(bundled=True))
        self.assertEqual((run.code, self.vms.ran()), (0, ["bundled"]), run)

    def test_a_registered_runtime_is_found_through_the_specification(self):
        home = self.vms.add("installed", "installed/jre8", config="property.java.vendor=Sun Microsystems Inc.\n")
        import_registry({"SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8.0_201": {"JavaHome": home}},
                        build_prefix_env())
        run = self.run_installer(self.installer())
        self.assertEqual((run.code, self.vms.ran()), (0, ["installed"]), run)

    def test_nothing_found_is_the_launchers_code(self):
        # The build properties ask for the bundled runtime, which is missing: string 103.
        self.assertEqual(self.run_installer(self.installer()).code, 4)
        # Without JVM specifications the standard search finds nothing: string 101.
        shutil.rmtree(self.path("tree"))
        shutil.rmtree(self.path("temp"), ignore_errors=True)
        self.assertEqual(self.run_installer(self.installer(specs=False)).code, 3)


if __name__ == "__main__":
    corvane.main()
