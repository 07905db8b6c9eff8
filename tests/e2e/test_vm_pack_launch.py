"""jlauncher fetches its Java as a VM pack, end to end under Wine: build option "withoutvm" with
search option 12 (download only) and 11 (search, then download), each with its own checksum key
pair, from an HTTP server on 127.0.0.1; the runtime is unpacked beside the launcher and runs the
program (fakejava). Then the same through an installer made by sfxbuild."""
import hashlib
import json
import os
import shutil

import corvane
import packkit
import stubkit
from corvane import ConsoleSession, build_path, win_path
from packkit import Reply

SESSION = ConsoleSession()
LAUNCHER = build_path("launcher", "jlauncher.exe")

VRX = ("vrx.nl.java.launcher.main.class=com.example.Main\n"
       "vrx.class.path=lib\\a.jar\n"
       "vrx.nl.valid.vm.list=J2\n")
NOT_FOUND_PAIR = "build.without.vm.not.found.download.url.md5Checksum."
DIRECT_PAIR = "build.without.vm.dont.search.download.url.md5Checksum."

DOWNLOADING = "Downloading VM Pack - Please Wait!!!"
VERIFYING = "Verifying the downloaded JVM with MD5 checksum specified"
PASSED = "MD5 checksum verification for downloaded JVM passed"
MISMATCH = "Warning!! MD5 checksum verification for downloaded JVM failed. Installer exiting..."
EXTRACTING = "Extracting VM Pack. Please wait!!!"
EXTRACTED = "Extracted the JVM pack successfully!!"
COMPANY = "company: Oracle Corporation"
NO_VM = ["Veltrun Error: Could not find a valid Java virtual machine to load.",
         "You may need to reinstall a supported Java virtual machine."]


def setUpModule():
    packkit.drop_proxies()
    SESSION.start()


def tearDownModule():
    SESSION.stop()


def build_properties(option, address, not_found=("", ""), direct=("", "")):
    """The build properties of a product without a VM: the search option, the address it uses
    and both checksum key pairs ((applicable, value) each)."""
    key = "not.found" if option == 11 else "direct"
    return ("build.option=withoutvm\nbuild.without.vm.search.option=%d\n"
            "build.without.vm.%s.download.url=%s\n" % (option, key, address) +
            "".join("%sapplicable=%s\n%svalue=%s\n" % (prefix, pair[0], prefix, pair[1])
                    for prefix, pair in ((NOT_FOUND_PAIR, not_found), (DIRECT_PAIR, direct))))


class PackLaunch(corvane.ScratchTestCase):
    """jlauncher as Windows\\setup.exe of a product folder, started from that folder on a console
    of its own; the runtime of its packs records the program's runs in the scratch folder."""

    def setUp(self):
        super().setUp()
        self.product = self.path("product")
        self.temp = self.path("temp")
        os.makedirs(self.temp)
        self.record = self.path("record.json")
        self.pack = packkit.pack_bytes(self.runtime())

    def runtime(self, exit_code=7, java=True):
        """A vm.zip whose java.exe records its runs and exits with `exit_code`."""
        config = ("record=%s\nexit=%d\n" % (win_path(self.record), exit_code)).encode()
        if not java:
            return packkit.zip_bytes([("lib/rt.jar", b"PK\x05\x06" + b"\0" * 18)])
        return packkit.runtime_zip(java_config=config)

    def install(self, build):
        windows = os.path.join(self.product, "Windows")
        packkit.write(os.path.join(windows, "lib", "a.jar"), b"PK")
        packkit.write(os.path.join(windows, "setup.vrx"), VRX.encode())
        packkit.write(os.path.join(windows, "jvmspecs", "jvmspecs.properties"), build.encode())
        shutil.copyfile(LAUNCHER, os.path.join(windows, "setup.exe"))

    def run_launcher(self, args=()):
        return SESSION.run(os.path.join(self.product, "Windows", "setup.exe"), args, cwd=self.product,
                           env={"TMP": win_path(self.temp), "TEMP": win_path(self.temp)})

    def runs(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def assert_ran_from_pack(self, result, code=7):
        java = os.path.join(self.product, "Windows", "resource", "jre", "bin", "java.exe")
        self.assertEqual(result.code, code, result)
        self.assertEqual([run["exe"] for run in self.runs()], [win_path(java)], result)
        self.assertEqual(os.listdir(os.path.join(self.product, "Windows", "jvmspecs")),
                         ["jvmspecs.properties"])

    def assert_no_vm(self, result):
        self.assertEqual(result.code, 3, result)
        self.assertEqual([line for line in result.lines() if line][-2:], NO_VM, result)
        self.assertEqual(self.runs(), [])


class DownloadOnly(PackLaunch):
    def test_a_pack_of_2500_blocks_is_checked_with_its_own_pair_installed_and_run(self):
        pack = packkit.pack_of_exact_size(self.runtime(), 2500 * packkit.BLOCK)
        md5 = hashlib.md5(pack).hexdigest()
        with packkit.HttpServer({"/packs/jre.vm": Reply(pack)}) as server:
            # The pair of search option 11 would fail the check: option 12 does not read it.
            self.install(build_properties(12, server.url("/packs/jre.vm"),
                                          not_found=("true", "0" * 32), direct=("true", md5)))
            result = self.run_launcher()
        self.assertEqual([line for line in result.lines() if line],
                         [DOWNLOADING, "=====", VERIFYING, PASSED, EXTRACTING, EXTRACTED, COMPANY],
                         result)
        self.assert_ran_from_pack(result)

    def test_silent_shows_nothing_of_the_pack(self):
        with packkit.HttpServer({"/jre.vm": Reply(self.pack)}) as server:
            self.install(build_properties(12, server.url("/jre.vm"),
                                          direct=("true", hashlib.md5(self.pack).hexdigest())))
            result = self.run_launcher(["silent"])
        self.assertEqual([line for line in result.lines() if line], [COMPANY], result)
        self.assert_ran_from_pack(result)

    def test_failures_end_with_no_vm(self):
        cases = [
            ("a checksum in upper case never matches",
             "/jre.vm", ("true", hashlib.md5(self.pack).hexdigest().upper()),
             [DOWNLOADING, VERIFYING, MISMATCH], ["jre.vm", "jvmspecs.properties"]),
            ("not on the server", "/none.vm", ("", ""),
             [DOWNLOADING, "Could not connect to the specified URL", "HTTP Status code: 404"],
             ["jvmspecs.properties"]),
        ]
        with packkit.HttpServer({"/jre.vm": Reply(self.pack)}) as server:
            for name, path, pair, lines, left in cases:
                with self.subTest(name):
                    shutil.rmtree(self.product, ignore_errors=True)
                    self.install(build_properties(12, server.url(path), direct=pair))
                    result = self.run_launcher()
                    self.assert_no_vm(result)
                    self.assertEqual([line for line in result.lines() if line][:-2], lines, result)
                    self.assertEqual(sorted(os.listdir(os.path.join(self.product, "Windows", "jvmspecs"))),
                                     left)

    def test_a_runtime_without_java_fails_to_start(self):
        pack = packkit.pack_bytes(self.runtime(java=False))
        with packkit.HttpServer({"/jre.vm": Reply(pack)}) as server:
            self.install(build_properties(12, server.url("/jre.vm")))
            result = self.run_launcher()
        self.assertEqual(result.code, 4, result)
        self.assertRegex(result.screen, r"Veltrun Error: Windows error \d+ occured while loading the Java VM")


class SearchThenDownload(PackLaunch):
    def test_nothing_found_then_the_pack_checked_with_its_own_pair(self):
        with packkit.HttpServer({"/jre.vm": Reply(self.pack)}) as server:
            self.install(build_properties(11, server.url("/jre.vm"),
                                          not_found=("true", hashlib.md5(self.pack).hexdigest()),
                                          direct=("true", "0" * 32)))
            result = self.run_launcher()
        self.assertEqual([line for line in result.lines() if line],
                         [DOWNLOADING, VERIFYING, PASSED, EXTRACTING, EXTRACTED, COMPANY], result)
        self.assert_ran_from_pack(result)

        # Run again: the unpacked runtime is not found by the search (it is no installed VM), so
        # the pack is fetched again and replaces it.
        os.unlink(self.record)
        with packkit.HttpServer({"/jre.vm": Reply(self.pack)}) as server:
            self.install(build_properties(11, server.url("/jre.vm")))
            result = self.run_launcher()
        self.assert_ran_from_pack(result)


class Installer(corvane.ScratchTestCase):
    def test_an_installer_without_java_fetches_a_pack_and_returns_the_programs_code(self):
        record = self.path("record.json")
        config = ("record=%s\nexit=9\n" % win_path(record)).encode()
        pack = packkit.pack_bytes(packkit.runtime_zip(java_config=config))
        tree = self.path("tree")
        packkit.write(os.path.join(tree, "Windows", "lib", "a.jar"), b"PK")
        packkit.write(os.path.join(tree, "Windows", "setup.vrx"), VRX.encode())
        shutil.copyfile(LAUNCHER, os.path.join(tree, "Windows", "setup.exe"))
        with packkit.HttpServer({"/jre.vm": Reply(pack)}) as server:
            packkit.write(os.path.join(tree, "Windows", "jvmspecs", "jvmspecs.properties"),
                          build_properties(12, server.url("/jre.vm")).encode())
            installer = stubkit.make_installer(tree, self.path("dist", "setup.exe"))
            run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 9, run)
        (working,) = run.working_directories()
        java = os.path.join(run.temp, working, "Windows", "resource", "jre", "bin", "java.exe")
        with open(record, encoding="utf-8") as f:
            self.assertEqual([json.loads(line)["exe"] for line in f], [win_path(java)])


if __name__ == "__main__":
    corvane.main()
