"""The stub end to end under Wine, without a window: installers made by sfxbuild run in silent
and console mode, unpack into a fresh working directory below their own TEMP, leave sea_loc,
start the test launcher with the stub's arguments and return its exit code."""
import io
import os
import re
import shutil
import stat
import struct
import subprocess
import threading
import time
import unittest
import zipfile

import corvane
import stubkit
from corvane import win_path


class StubTestCase(corvane.ScratchTestCase):
    def installer(self, name="setup.exe", launchers=("Windows/setup.exe",), launcher_path=None, extra=None):
        tree = self.path("tree")
        files = stubkit.make_tree(tree, launchers, extra)
        path = stubkit.make_installer(tree, self.path("dist", name),
                                      launcher=launcher_path or launchers[0].replace("/", "\\"))
        return path, files

    def only_working_directory(self, run):
        dirs = run.working_directories()
        self.assertEqual(len(dirs), 1, run)
        self.assertRegex(dirs[0], r"^I-?\d+$")
        return os.path.join(run.temp, dirs[0])


class SilentRun(StubTestCase):
    def test_extracts_everything_and_hands_over(self):
        installer, files = self.installer()
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], exit_code=0xC0000135)
        self.assertEqual(run.code, 0xC0000135, run)
        wd = self.only_working_directory(run)
        for rel, data in files.items():
            with open(os.path.join(wd, rel), "rb") as f:
                self.assertEqual(f.read(), data, rel)
        with open(os.path.join(wd, "Windows", "setup.exe"), "rb") as f, open(stubkit.TEST_LAUNCHER, "rb") as g:
            self.assertEqual(f.read(), g.read())

        record = run.record
        self.assertIsNotNone(record, run)
        self.assertEqual(stubkit.unix_path(record["cwd"]).rstrip("/"), wd)
        expected_sea_loc = win_path(installer).encode("utf-8") + b"\n\0"
        self.assertEqual(bytes.fromhex(record["sea_loc_hex"]), expected_sea_loc)
        with open(os.path.join(wd, "sea_loc"), "rb") as f:
            self.assertEqual(f.read(), expected_sea_loc)
        # The working directory of a normal run stays after the launcher has ended.
        self.assertTrue(os.path.isdir(wd))
        log = run.log()
        for line in ("Self Extractor execution begins.", "Running in Silent Mode", "Extracting files.",
                     "Success. The extracted file execution has begun.",
                     "*** The process has terminated with an exit code of -1073741515 ***"):
            self.assertIn(line, log)

    def test_installer_made_by_the_windows_builder(self):
        # sfxbuild.exe under Wine, given Windows paths, writes an installer the stub unpacks whole,
        # non-ASCII member names included.
        tree = self.path("tree")
        files = stubkit.make_tree(tree, extra={"data/caf\u00e9 cr\u00e8me.txt": "d\u00e9j\u00e0".encode()})
        installer = self.path("dist", "setup.exe")
        os.makedirs(os.path.dirname(installer))
        built = corvane.run_windows(corvane.build_path("tools", "sfxbuild", "sfxbuild.exe"),
                                    ["--stub", win_path(stubkit.STUB), "--launcher", "Windows\\setup.exe",
                                     "-o", win_path(installer), "--quiet", win_path(tree)])
        self.assertEqual(built.code, 0, built)
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], exit_code=7)
        self.assertEqual(run.code, 7, run)
        wd = self.only_working_directory(run)
        for rel, data in files.items():
            with open(os.path.join(wd, rel), "rb") as f:
                self.assertEqual(f.read(), data, rel)

    def test_launcher_command_lines(self):
        installer, _ = self.installer()
        w = win_path(installer)
        cases = [
            ('"%s" -i silent' % w, "Windows\\setup.exe  -i silent"),
            ("%s -i console" % w, "Windows\\setup.exe -i console"),
            ("%s -i silent a/b \"c d\"" % w, "Windows\\setup.exe -i silent a/b \"c d\""),
            ("%s -jvmxms 256m -i silent" % w, "Windows\\setup.exe -i silent "),
            ("%s  -i  silent -jvmxmx 1g" % w, "Windows\\setup.exe -i silent "),
        ]
        for raw, tail in cases:
            with self.subTest(raw=raw):
                shutil.rmtree(self.path("temp"), ignore_errors=True)
                run = stubkit.run_installer(self.dir, installer, raw=raw, exit_code=7)
                self.assertEqual(run.code, 7, run)
                wd = self.only_working_directory(run)
                self.assertEqual(run.record["command_line"], win_path(wd) + "\\" + tail)

    def test_properties_file_selects_silent_mode_and_quoted_path_alone(self):
        installer, _ = self.installer()
        with open(os.path.join(os.path.dirname(installer), "installer.properties"), "w") as f:
            f.write("INSTALLER_UI=silent\n")
        run = stubkit.run_installer(self.dir, installer, raw='"%s"' % win_path(installer), exit_code=3)
        self.assertEqual(run.code, 3, run)
        wd = self.only_working_directory(run)
        self.assertEqual(run.record["command_line"], win_path(wd) + "\\Windows\\setup.exe ")
        self.assertIn("Running in Silent Mode", run.log())

    def test_non_ascii_installer_path_in_sea_loc(self):
        installer, _ = self.installer()
        target = self.path("Télé 日本", "setup.exe")
        os.makedirs(os.path.dirname(target))
        shutil.copyfile(installer, target)
        run = stubkit.run_installer(self.dir, target, ["-i", "console"])
        self.assertEqual(run.code, 0, run)
        self.assertEqual(bytes.fromhex(run.record["sea_loc_hex"]), win_path(target).encode("utf-8") + b"\n\0")
        self.assertIn("Running in Console Mode", run.log())

    def test_debug_log_stays_off(self):
        installer, _ = self.installer()
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], debug=False)
        self.assertEqual(run.code, 0, run)
        self.assertFalse(os.path.exists(os.path.join(run.log_dir, "sea.log")))


class LauncherChoice(StubTestCase):
    def test_choice(self):
        cases = [
            # stub name, launchers in the payload, the one that must run
            ("setup.exe", ("Windows/setup.exe", "Windows_Pure_64_Bit/setup64.exe"), "Windows\\setup.exe"),
            ("install.exe", ("Windows/setup.exe",), "Windows\\setup.exe"),
            ("install.exe", ("Windows_Pure_64_Bit/app64.exe",), "Windows_Pure_64_Bit\\app64.exe"),
            ("install.exe", ("Windows/setup.exe", "Windows_Pure_64_Bit/app64.exe"),
             "Windows_Pure_64_Bit\\app64.exe"),
        ]
        for name, launchers, chosen in cases:
            with self.subTest(name=name, launchers=launchers):
                shutil.rmtree(self.path("tree"), ignore_errors=True)
                shutil.rmtree(self.path("temp"), ignore_errors=True)
                installer, _ = self.installer(name, launchers)
                run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], exit_code=5)
                self.assertEqual(run.code, 5, run)
                wd = self.only_working_directory(run)
                self.assertEqual(run.record["module"], win_path(wd) + "\\" + chosen)
                self.assertEqual(run.record["command_line"], win_path(wd) + "\\" + chosen + " -i silent")

    def test_no_launcher_in_payload(self):
        tree = self.path("tree")
        stubkit.make_tree(tree, launchers=())
        installer = stubkit.make_installer(tree, self.path("dist", "setup.exe"), launcher="data\\readme.txt")
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        self.assertIn("Unable to locate 32 bit installer to execute", run.result.stdout)
        self.assertIn("*** FAILURE: Unable to execute the EXE program.", run.log())
        self.assertIn("*** Error 18: 'Unable to execute the desired program.' ***", run.log())
        # A failed attempt leaves nothing behind.
        self.assertEqual(run.working_directories(), [], run)
        self.assertIn("Removed the working directory of this attempt and everything in it: ", run.log())


class HeapOptions(StubTestCase):
    def test_heap_values_go_into_the_vrx_and_off_the_command_line(self):
        installer, _ = self.installer()
        run = stubkit.run_installer(self.dir, installer, ["-jvmxms", "256m", "-i", "silent", "-jvmxmx", "2g"])
        self.assertEqual(run.code, 0, run)
        wd = self.only_working_directory(run)
        with open(os.path.join(wd, "Windows", "setup.vrx"), "rb") as f:
            self.assertEqual(f.read(), stubkit.VRX.replace(b"=64m", b"=256m").replace(b"max=512m", b"max=2g")
                             .replace(b"\n", b"\r\n"))
        self.assertEqual(run.record["command_line"], win_path(wd) + "\\Windows\\setup.exe -i silent ")

    def test_without_heap_options_the_vrx_is_untouched(self):
        installer, _ = self.installer()
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        wd = self.only_working_directory(run)
        with open(os.path.join(wd, "Windows", "setup.vrx"), "rb") as f:
            self.assertEqual(f.read(), stubkit.VRX)


class Failures(StubTestCase):
    def stub_with_payload(self, payload, name="setup.exe"):
        path = self.path("dist", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(stubkit.STUB, "rb") as f, open(path, "wb") as out:
            out.write(f.read() + payload)
        return path

    def test_payload_without_end_record(self):
        installer = self.stub_with_payload(b"[>N\0" + b"\0" * 1024 + os.urandom(5000))
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("Code -1980 = 'Invalid archive'", log)
        self.assertIn("Dialog: Please select another location to extract the installer to:", log)
        self.assertIn("*** FAILURE: Unable to unzip file: Error -1980", log)
        self.assertLess(log.index("Code -1980"), log.index("*** FAILURE: Unable to unzip"))
        self.assertEqual(run.working_directories(), [], "the empty working directory is removed")
        self.assertIsNone(run.record)

    def test_crc_mismatch_leaves_nothing_behind(self):
        tree = self.path("tree")
        stubkit.make_tree(tree, extra={"data/locked.txt": b"locked", "data/zz_last.bin": b"z" * 50000})
        # Extracted read-only before the damaged member: the clean-up removes it all the same.
        os.chmod(os.path.join(tree, "data", "locked.txt"), 0o444)
        installer = stubkit.make_installer(tree, self.path("dist", "setup.exe"))
        with open(installer, "rb") as f:
            data = bytearray(f.read())
        # The compressed data of a member follows its local header's name.
        local = data.find(b"data/readme.txt", data.find(b"PK\x03\x04"))
        self.assertGreater(local, 0)
        data[local + len("data/readme.txt") + 4] ^= 0x55
        with open(installer, "wb") as f:
            f.write(data)
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("Code -1984 = 'CRC Error'", log)
        self.assertIn("Archive status: data/readme.txt: CRC32 was supposed to be ", log)
        self.assertIsNone(run.record)
        # Later members were still written, and then the failed attempt's directory went whole.
        m = re.search(r"Removed the working directory of this attempt and everything in it: (.*)", log)
        self.assertIsNotNone(m, log)
        self.assertEqual(run.working_directories(), [], log)
        self.assertEqual(os.listdir(run.temp), [])
        self.assertLess(log.index("Code -1984"), m.start())
        self.assertLess(m.start(), log.index("*** FAILURE: Unable to unzip file: Error -1984"))

    def zip_installer(self, members, declared=None, name="setup.exe"):
        """An installer of another builder: the stub, the payload header and a ZIP of the
        members (name, bytes) in the order given; `declared` gives a member the uncompressed
        size its central record claims."""
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
            for member, data in members:
                z.writestr(member, data)
        data = bytearray(buffer.getvalue())
        for member, size in (declared or {}).items():
            record = data.find(b"PK\x01\x02")
            while record >= 0:
                length = struct.unpack_from("<H", data, record + 28)[0]
                if data[record + 46:record + 46 + length] == member.encode():
                    struct.pack_into("<I", data, record + 24, size)
                    break
                record = data.find(b"PK\x01\x02", record + 46)
            else:
                raise AssertionError("no central record for " + member)
        header = b"[>N\0" + b"Windows\\setup.exe".ljust(1024, b"\0")
        return self.stub_with_payload(header + bytes(data), name)

    def launcher_members(self):
        with open(stubkit.TEST_LAUNCHER, "rb") as f:
            return [("Windows/setup.exe", f.read()), ("Windows/setup.vrx", stubkit.VRX)]

    def test_device_names_are_refused_and_nothing_reaches_a_device(self):
        # COM9 and LPT1 of the prefix lead to files here: what would reach those devices shows.
        prefix = os.environ.get("CORVANE_WINEPREFIX", corvane.build_path("wineprefix"))
        devices = {}
        for device in ("com9", "lpt1"):
            target = self.path(device + ".device")
            open(target, "wb").close()
            link = os.path.join(prefix, "dosdevices", device)
            if os.path.lexists(link):
                self.skipTest("the prefix already maps %s" % device)
            os.symlink(target, link)
            self.addCleanup(os.unlink, link)
            devices[device] = target
        members = self.launcher_members() + [
            ("data/readme.txt", b"fine"), ("COM9", b"to the serial port"), ("data/com9.txt", b"serial again"),
            ("LPT1.log", b"to the printer"), ("data/NUL.txt", b"to nowhere"), ("aux.properties", b"aux"),
            ("CONIN$", b"console"), ("logs/nul. ", b"dots and blanks"), ("data/z_last.txt", b"last")]
        installer = self.zip_installer(members)
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        self.assertIsNone(run.record, "no launcher may start after a refused member")
        for device, target in devices.items():
            self.assertEqual(os.path.getsize(target), 0, device)
        log = run.log()
        self.assertIn("Code -1995 = 'Can't open file'", log)
        self.assertIn("Archive status: COM9: Refused to write COM9: COM9 names a device, not a file", log)
        self.assertEqual(run.working_directories(), [], log)

    def test_member_larger_than_declared_stops_at_its_size(self):
        # 200 MB of zeros in about 200 KB, declared as 1,000 bytes.
        installer = self.zip_installer(self.launcher_members() + [("data/bomb.bin", bytes(200 << 20))],
                                       declared={"data/bomb.bin": 1000})
        self.assertLess(os.path.getsize(installer), 3 << 20)
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("Code -1984 = 'CRC Error'", log)
        self.assertIn("Archive status: data/bomb.bin: Data of data/bomb.bin runs past its declared size of "
                      "1000 bytes", log)
        self.assertEqual(run.working_directories(), [], log)

    def test_archive_without_members_is_damaged(self):
        installer = self.zip_installer([])
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("Code -1980 = 'Invalid archive'", log)
        self.assertIn("Archive status: No members in the central directory of ZIP file ", log)
        self.assertIn("*** FAILURE: Unable to unzip file: Error -1980", log)
        self.assertNotIn("Unable to execute", log)

    def test_too_little_space(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        drive = stubkit.SmallDrive(self.dir)
        self.addCleanup(drive.close)
        if not drive.windows:
            self.skipTest("cannot mount a small file system here")
        # About 2 MiB of incompressible payload needs 6 MiB free: more than the 4 MiB there.
        installer, _ = self.installer(extra={"data/big.bin": os.urandom(2 << 20)})
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], temp=drive.path,
                                    temp_win=drive.windows)
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("*** Error 14: 'Not enough room for a complete install.' ***", log)
        self.assertIn("*** Secondary error string: 'Please select a temporary location to extract "
                      "the installer to:' ***", log)
        m = re.search(r"Required disc space is (\d+) KB, available is (\d+) KB", log)
        self.assertIsNotNone(m, log)
        size = os.path.getsize(installer)
        self.assertEqual(int(m.group(1)), 3 * (size - 2048) // 1024)
        self.assertLessEqual(int(m.group(2)), 4096)
        self.assertEqual(run.working_directories(), [])

    def test_small_volume_mounted_in_a_folder_is_the_one_measured(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        # 2 MiB mounted in a folder of drive Z:, whose root has far more room.
        drive = stubkit.SmallDrive(self.dir, size="2m", drive_letter=False)
        self.addCleanup(drive.close)
        if not drive.mounted:
            self.skipTest("cannot mount a small file system here")
        installer, _ = self.installer(extra={"data/big.bin": os.urandom(1 << 20)})
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], temp=drive.path)
        self.assertEqual(run.code, 0xFFFFFFFF, run)
        log = run.log()
        self.assertIn("*** Error 14: 'Not enough room for a complete install.' ***", log)
        m = re.search(r"Free disk space: (\d+) Kilobytes", log)
        self.assertIsNotNone(m, log)
        self.assertLessEqual(int(m.group(1)), 2048)
        self.assertEqual(run.working_directories(), [])

    def test_two_stubs_in_the_same_second(self):
        installer, _ = self.installer()
        temp = self.path("temp")
        os.makedirs(temp)
        # The names of the next seconds are taken already, as by stubs started just before.
        now = int(time.time())
        for t in range(now - 1, now + 30):
            os.mkdir(os.path.join(temp, "I%d" % t))
        results = {}

        def one(i):
            scratch = self.path("run%d" % i)
            os.makedirs(scratch)
            results[i] = stubkit.run_installer(scratch, installer, ["-i", "silent"], temp=temp, exit_code=i)

        threads = [threading.Thread(target=one, args=(i,)) for i in (1, 2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        cwds = set()
        for i, run in results.items():
            self.assertEqual(run.code, i, run)
            name = os.path.basename(stubkit.unix_path(run.record["cwd"]))
            self.assertRegex(name, r"^I[1-9]\d{7}$")
            cwds.add(name)
        self.assertEqual(len(cwds), 2)


class Safety(StubTestCase):
    def test_blank_in_path_runs_no_planted_program(self):
        installer, _ = self.installer()
        temp = self.path("my temp")
        os.makedirs(temp)
        # Without an application name the system would try "<scratch>\my.exe" first.
        planted = self.path("my.exe")
        shutil.copyfile(stubkit.TEST_LAUNCHER, planted)
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], temp=temp, exit_code=9)
        self.assertEqual(run.code, 9, run)
        wd = self.only_working_directory(run)
        self.assertEqual(run.record["module"], win_path(wd) + "\\Windows\\setup.exe")
        # The command line is still the unquoted one the launcher has always seen.
        self.assertEqual(run.record["command_line"], win_path(wd) + "\\Windows\\setup.exe -i silent")

    def test_working_directory_is_private(self):
        installer, _ = self.installer()
        run = stubkit.run_installer(self.dir, installer, ["-i", "silent"])
        self.assertEqual(run.code, 0, run)
        wd = self.only_working_directory(run)
        dacl = run.record["cwd_dacl"]
        self.assertTrue(dacl.startswith("D:"), dacl)
        for other in ("WD", "BU", "AU", "S-1-1-0", "S-1-5-32-545", "S-1-5-11"):
            self.assertNotIn(";;;%s)" % other, dacl)
        if dacl.startswith("D:P"):
            self.assertEqual(len(re.findall(r"\(A;OICI;FA;;;[^)]+\)", dacl)), 3, dacl)
        else:
            # Wine keeps no Windows descriptor on this file system: it maps the access list to
            # Unix permissions, which must shut everybody else out.
            self.assertEqual(os.stat(wd).st_mode & (stat.S_IRWXO), 0, oct(os.stat(wd).st_mode))

    def test_signed_installer_runs_the_same(self):
        installer, files = self.installer()
        key, cert = self.path("key.pem"), self.path("cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", cert, "-days", "2", "-subj", "/CN=Corvane Test"], check=True, capture_output=True)
        signed = self.path("dist", "signed", "setup.exe")
        os.makedirs(os.path.dirname(signed))
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Corvane",
                        "-in", installer, "-out", signed], check=True, capture_output=True)
        self.assertGreater(os.path.getsize(signed), os.path.getsize(installer))
        run = stubkit.run_installer(self.dir, signed, ["-i", "silent"], exit_code=11)
        self.assertEqual(run.code, 11, run)
        wd = self.only_working_directory(run)
        for rel, data in files.items():
            with open(os.path.join(wd, rel), "rb") as f:
                self.assertEqual(f.read(), data, rel)


def load_configuration(image):
    """The DependentLoadFlags of a program's load configuration directory, or None without one."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    wide = struct.unpack_from("<H", image, optional)[0] == 0x20B
    rva, size = struct.unpack_from("<II", image, optional + (112 if wide else 96) + 8 * 10)
    if rva == 0:
        return None
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    table = optional + struct.unpack_from("<H", image, pe + 20)[0]
    for i in range(sections):
        virtual_size, address, _, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        if address <= rva < address + virtual_size:
            at = raw + rva - address
            flags_at = 78 if wide else 54
            assert struct.unpack_from("<I", image, at)[0] == size >= flags_at + 2
            return struct.unpack_from("<H", image, at + flags_at)[0]
    return None


class ImportTable(unittest.TestCase):
    def test_programs_import_only_what_the_loader_takes_from_the_system(self):
        # Every other DLL is delay-imported and loaded from the system folder on first use; the
        # load configuration asks Windows to take even these from the system folder.
        programs = [stubkit.STUB, corvane.build_path("launcher", "jlauncher.exe")]
        for relative in (("sfx", "sfxstub.exe"), ("launcher", "jlauncher.exe")):
            win32 = os.path.join(corvane.SOURCE, "build", "win32", *relative)
            if os.path.exists(win32):
                programs.append(win32)
        for program in programs:
            out = subprocess.run(["objdump", "-p", program], capture_output=True, text=True, check=True).stdout
            dlls = {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}
            self.assertEqual(dlls, {"kernel32.dll", "msvcrt.dll"}, program)
            with open(program, "rb") as f:
                self.assertEqual(load_configuration(f.read()), 0x800, program)  # LOAD_LIBRARY_SEARCH_SYSTEM32
        with open(os.path.join(corvane.SOURCE, "sfx", "sfxstub.manifest")) as f:
            self.assertIn("Microsoft.Windows.Common-Controls", f.read())


if __name__ == "__main__":
    corvane.main()
