"""The VM pack flow under Wine, step by step (tests/packprobe runs the real code): download over
HTTP and FTP from servers on 127.0.0.1 with the progress marks and every message, the MD5 check,
and the two-stage unpack of packs made with zipfile and Info-ZIP zip, with the rules for entry
names, attributes and times."""
import hashlib
import io
import os
import subprocess
import time
import zipfile

import corvane
import packkit
from corvane import win_path
from packkit import Reply

PROBE = corvane.build_path("tests", "packprobe.exe")

START = "\nDownloading VM Pack - Please Wait!!!\n"
EXTRACTING = "\nExtracting VM Pack. Please wait!!!\n"
EXTRACTED = "\nExtracted the JVM pack successfully!!\n"
NOT_EXTRACTED = "\nCould not extract the downloaded VM pack. Installer exiting..."
VERIFYING = "\nVerifying the downloaded JVM with MD5 checksum specified\n"
PASSED = "MD5 checksum verification for downloaded JVM passed"
MISMATCH = "Warning!! MD5 checksum verification for downloaded JVM failed. Installer exiting..."
DOWNLOAD_FAILED = "\nAttempt to download VM failed"
# Written by the identification of the unpacked java.exe (its version resource names the
# company), not by the pack flow: it shows also when the launcher is silent.
COMPANY = "company: Oracle Corporation\n"
INSTALLED = EXTRACTING + EXTRACTED + COMPANY
# The three failure messages above that end without a line end are followed by one, so that the
# launcher's error line starts a line of its own: "+ \n" below.


def setUpModule():
    packkit.drop_proxies()


def probe(*args):
    """Runs packprobe; returns (standard output with "\\n" line ends, its report line)."""
    proc = subprocess.run([corvane.WINE_RUN, PROBE] + list(args), capture_output=True, timeout=300)
    report = proc.stderr.decode("utf-8", "replace").replace("\r\n", "\n").strip()
    if proc.returncode != 0:
        raise AssertionError("packprobe %s failed: %s" % (args, report))
    return proc.stdout.decode("cp1252").replace("\r\n", "\n"), report


class PackCase(corvane.ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.product = packkit.product(self.path("product"))

    def obtain(self, address, applicable="", value="", silent=False, product=None):
        """ObtainVmFromPack for a product folder; returns (output, executable or None)."""
        args = ["obtain", address, win_path(product or self.product), applicable, value]
        output, report = probe(*(args + (["silent"] if silent else [])))
        self.assertTrue(report.startswith("vm: "), report)
        vm = report[len("vm: "):]
        return output, None if vm == "none" else vm

    def jvmspecs(self, product=None):
        return os.listdir(os.path.join(product or self.product, "Windows", "jvmspecs"))

    def assert_runtime_installed(self, vm, product=None, folder_set="Windows", below=""):
        jre = os.path.join(product or self.product, folder_set, "resource", "jre")
        java = os.path.join(jre, below, "bin", "java.exe")
        self.assertEqual(vm, win_path(java))
        with open(java, "rb") as f:
            self.assertEqual(f.read(), packkit.fakejava_bytes())
        # The pack and the intermediate folder are gone.
        self.assertEqual(self.jvmspecs(product), [])

    def assert_nothing_installed(self, product=None):
        self.assertFalse(os.path.exists(os.path.join(product or self.product, "Windows", "resource")))


class HttpDownload(PackCase):
    def test_a_pack_of_2500_blocks_marks_five_groups_and_installs_its_runtime(self):
        pack = packkit.pack_of_exact_size(packkit.runtime_zip(), 2500 * packkit.BLOCK)
        with packkit.HttpServer({"/packs/jre-win32.vm": Reply(pack)}) as server:
            for silent, expected in ((False, START + "===== " + INSTALLED), (True, COMPANY)):
                with self.subTest(silent=silent):
                    product = packkit.product(self.path("silent" if silent else "loud"))
                    output, vm = self.obtain(server.url("/packs/jre-win32.vm"), silent=silent,
                                             product=product)
                    self.assertEqual(output, expected)
                    self.assert_runtime_installed(vm, product)

    def test_a_failed_download_writes_its_lines_and_leaves_no_file(self):
        pack = packkit.pack_bytes(packkit.runtime_zip())
        replies = {"/error.vm": Reply(b"oops", 500),
                   "/dropped.vm": Reply(pack, drop_after=len(pack) // 2)}
        cases = [
            ("/missing.vm", "\nCould not connect to the specified URL\nHTTP Status code: 404\n"),
            ("/error.vm", "\nCould not connect to the specified URL\nHTTP Status code: 500\n"),
            # The connection drops half way: the part written is removed.
            ("/dropped.vm", DOWNLOAD_FAILED + "\n"),
            ("unreachable", "\nError in opening internet connection with URL\n"
                            "\nWininet Error code: 12029\n"
                            "\nCould not connect to the specified URL\nHTTP Status code: 0\n"),
            # Neither HTTP nor FTP: nothing to read from.
            ("gopher", DOWNLOAD_FAILED + "\n"),
        ]
        addresses = {"unreachable": "http://127.0.0.1:%d/jre.vm" % packkit.unused_port(),
                     "gopher": "gopher://127.0.0.1/jre.vm"}
        with packkit.HttpServer(replies) as server:
            for path, lines in cases:
                for silent in (False, True):
                    with self.subTest(path=path, silent=silent):
                        address = addresses.get(path) or server.url(path)
                        output, vm = self.obtain(address, silent=silent)
                        self.assertEqual(output, "" if silent else START + lines)
                        self.assertIsNone(vm)
                        self.assertEqual(self.jvmspecs(), [])
                        self.assert_nothing_installed()

    def test_the_64_bit_folder_set_takes_the_pack_when_windows_has_no_jvmspecs(self):
        pack = packkit.pack_bytes(packkit.runtime_zip())
        # A folder name outside ASCII too: the pack's file is written by its wide path.
        product = self.path("produkt-\u00fc\u4e2d")
        os.makedirs(os.path.join(product, "Windows_Pure_64_Bit", "jvmspecs"))
        with packkit.HttpServer({"/jre.vm": Reply(pack)}) as server:
            output, vm = self.obtain(server.url("/jre.vm"), product=product)
            self.assertEqual(output, START + INSTALLED)
            jre = os.path.join(product, "Windows_Pure_64_Bit", "resource", "jre")
            self.assertEqual(vm, win_path(os.path.join(jre, "bin", "java.exe")))
            self.assertEqual(os.listdir(os.path.join(product, "Windows_Pure_64_Bit", "jvmspecs")), [])

            # Without any jvmspecs folder there is nowhere to put the pack: the download fails
            # without a further line, and nothing is fetched.
            bare = self.path("bare")
            os.makedirs(os.path.join(bare, "Windows"))
            requests = len(server.requests)
            output, vm = self.obtain(server.url("/jre.vm"), product=bare)
            self.assertEqual(output, START)
            self.assertIsNone(vm)
            self.assertEqual(packkit.tree(bare), ["Windows"])
            self.assertEqual(len(server.requests), requests + 1)


class FtpDownload(PackCase):
    def setUp(self):
        super().setUp()
        taken = packkit.port_21_taken()
        if taken:
            self.skipTest("FTP cases skipped: " + taken)
        self.served = self.path("served")
        packkit.write(os.path.join(self.served, "packs", "jre.vm"),
                      packkit.pack_bytes(packkit.runtime_zip()))
        packkit.write(os.path.join(self.served, "packs", "jre win.vm"),
                      packkit.pack_bytes(packkit.runtime_zip(prefix="jre/")))

    def test_packs_come_from_port_21_whatever_port_the_address_names(self):
        with packkit.FtpServer(self.served):
            for silent in (False, True):
                with self.subTest(silent=silent):
                    product = packkit.product(self.path("product-%s" % silent))
                    output, vm = self.obtain("ftp://127.0.0.1:2121/packs/jre.vm", silent=silent,
                                             product=product)
                    self.assertEqual(output, COMPANY if silent else START + INSTALLED)
                    self.assert_runtime_installed(vm, product)

            # Escapes in the path are decoded for the server; the file keeps the address's text.
            output, vm = self.obtain("ftp://127.0.0.1/packs/jre%20win.vm")
            self.assertEqual(output, START + INSTALLED)
            self.assert_runtime_installed(vm, below="jre")

    def test_a_file_the_server_does_not_have(self):
        with packkit.FtpServer(self.served):
            for silent in (False, True):
                with self.subTest(silent=silent):
                    output, vm = self.obtain("ftp://127.0.0.1/packs/none.vm", silent=silent)
                    self.assertEqual(output, "" if silent else START +
                                     "\nCould not connect to the specified URL\nWininet Error code: 12003\n")
                    self.assertIsNone(vm)
                    self.assertEqual(self.jvmspecs(), [])


class Checksums(PackCase):
    def test_the_md5_text_must_match_exactly_when_the_check_applies(self):
        pack = packkit.pack_bytes(packkit.runtime_zip())
        md5 = hashlib.md5(pack).hexdigest()
        checked = START + VERIFYING + "\n"
        cases = [
            ("true", md5, checked + PASSED + INSTALLED, True),
            ("true", md5.upper(), checked + MISMATCH + "\n", False),
            ("true", "0" * 32, checked + MISMATCH + "\n", False),
            ("true", "", checked + MISMATCH + "\n", False),
            # Only the exact word "true" asks for the check.
            ("TRUE", "0" * 32, START + INSTALLED, True),
            ("", "0" * 32, START + INSTALLED, True),
        ]
        with packkit.HttpServer({"/jre.vm": Reply(pack)}) as server:
            for applicable, value, expected, installs in cases:
                for silent in (False, True):
                    with self.subTest(applicable=applicable, value=value, silent=silent):
                        product = packkit.product(self.path("p-%s-%s-%s" % (applicable, value, silent)))
                        output, vm = self.obtain(server.url("/jre.vm"), applicable, value, silent,
                                                 product=product)
                        if installs:
                            self.assertEqual(output, COMPANY if silent else expected)
                            self.assert_runtime_installed(vm, product)
                        else:
                            self.assertEqual(output, "" if silent else expected)
                            self.assertIsNone(vm)
                            # A pack that fails its check stays for a look.
                            self.assertEqual(self.jvmspecs(product), ["jre.vm"])
                            self.assert_nothing_installed(product)

    def test_a_file_that_cannot_be_read_is_reported_with_its_error(self):
        missing = self.path("missing.vm")
        folder = self.path("folder.vm")
        os.makedirs(folder)
        readable = packkit.write(self.path("pack.vm"), b"VM pack bytes")
        cases = [
            (missing, "Error opening file %s\nError: 2\n" % win_path(missing), ""),
            (folder, "Error opening file %s\nError: 5\n" % win_path(folder), ""),
            (readable, "", hashlib.md5(b"VM pack bytes").hexdigest()),
        ]
        for path, output, digest in cases:
            with self.subTest(path=path):
                self.assertEqual(probe("md5", win_path(path)), (output, ("md5: " + digest).strip()))


class Unpacking(PackCase):
    def unpack(self, pack_data, target):
        pack = packkit.write(self.path("downloads", "jre.vm"), pack_data)
        output, report = probe("unpack", win_path(pack), win_path(target) + "\\")
        self.assertEqual(output, "")
        return report == "unpacked: yes"

    def test_a_pack_without_vm_zip_fails_and_keeps_its_entries(self):
        pack = packkit.zip_bytes([("readme.txt", b"no runtime here"), ("vm.properties", b"x=1\n")])
        with packkit.HttpServer({"/jre.vm": Reply(pack), "/junk.vm": Reply(b"not a ZIP archive")}) as server:
            output, vm = self.obtain(server.url("/jre.vm"))
            self.assertEqual(output, START + EXTRACTING + NOT_EXTRACTED + "\n")
            self.assertIsNone(vm)
            self.assertEqual(self.jvmspecs(), ["downloadIntermediary"])
            self.assertEqual(packkit.tree(os.path.join(self.product, "Windows", "jvmspecs")),
                             ["downloadIntermediary", "downloadIntermediary/readme.txt",
                              "downloadIntermediary/vm.properties"])

            # A file that is no ZIP archive at all: removed, and nothing unpacked.
            product = packkit.product(self.path("junk"))
            output, vm = self.obtain(server.url("/junk.vm"), product=product)
            self.assertEqual(output, START + EXTRACTING + NOT_EXTRACTED + "\n")
            self.assertIsNone(vm)
            self.assertEqual(self.jvmspecs(product), ["downloadIntermediary"])
            self.assertEqual(packkit.tree(os.path.join(product, "Windows", "jvmspecs")),
                             ["downloadIntermediary"])

    def test_a_runtime_below_jre_gives_its_java_there(self):
        pack = packkit.pack_bytes(packkit.runtime_zip(prefix="jre/"), extra=[("notes/x.txt", b"kept")])
        with packkit.HttpServer({"/jre.vm": Reply(pack)}) as server:
            output, vm = self.obtain(server.url("/jre.vm"))
        self.assertEqual(output, START + INSTALLED)
        jre = os.path.join(self.product, "Windows", "resource", "jre")
        self.assertEqual(vm, win_path(os.path.join(jre, "jre", "bin", "java.exe")))
        # Other entries of the pack stay in the intermediate folder, which therefore stays.
        self.assertEqual(packkit.tree(os.path.join(self.product, "Windows", "jvmspecs")),
                         ["downloadIntermediary", "downloadIntermediary/notes",
                          "downloadIntermediary/notes/x.txt"])

    def test_entry_names_never_leave_their_folder(self):
        runtime = packkit.zip_bytes([
            ("C:\\x\\y.txt", b"drive"),
            ("x\\..\\y.txt", b"up one"),
            ("x\\..\\..\\up.txt", b"escape"),
            ("../up2.txt", b"escape"),
            ("a/../../up3.txt", b"escape"),
            ("bin/.. /up4.txt", b"escape"),
            ("\\\\server\\share\\z.txt", b"share"),
            ("bin/java.exe:stream", b"stream"),
            ("lib/nul.txt", b"device"),
            ("lib/ok.txt", b"fine"),
        ])
        outer = packkit.pack_bytes(runtime, extra=[("../outer.txt", b"escape"), ("in/side.txt", b"ok")])
        target = self.path("product", "Windows", "resource", "jre")
        os.makedirs(target)
        self.assertTrue(self.unpack(outer, target))
        self.assertEqual(packkit.tree(target), ["lib", "lib/ok.txt", "server", "server/share",
                                                "server/share/z.txt", "x", "x/y.txt", "y.txt"])
        with open(os.path.join(target, "y.txt"), "rb") as f:
            self.assertEqual(f.read(), b"up one")
        self.assertEqual(packkit.tree(self.path("downloads")),
                         ["downloadIntermediary", "downloadIntermediary/in",
                          "downloadIntermediary/in/side.txt", "jre.vm"])
        # Nothing anywhere else in the scratch folder.
        self.assertEqual(sorted(os.listdir(self.dir)), ["downloads", "product"])
        self.assertEqual(packkit.tree(self.product), ["Windows", "Windows/jvmspecs", "Windows/resource",
                                                      "Windows/resource/jre"] +
                         ["Windows/resource/jre/" + p for p in packkit.tree(target)])

    def test_info_zip_entries_keep_their_unix_attributes_and_times(self):
        source = self.path("source")
        packkit.write(os.path.join(source, "bin", "java.exe"), packkit.fakejava_bytes())
        packkit.write(os.path.join(source, "lib", "readonly.txt"), b"first")
        packkit.write(os.path.join(source, "lib", "dated.txt"), b"dated")
        os.chmod(os.path.join(source, "lib", "readonly.txt"), 0o444)
        modified, accessed = 981173106, 1262304000  # 2001-02-03 04:05:06, 2010-01-01 UTC
        os.utime(os.path.join(source, "lib", "dated.txt"), (accessed, modified))
        runtime = packkit.info_zip(source, ["bin", "lib"], self.path("vm.zip"))
        # One entry from zipfile: no extended times, only the DOS time taken as local time.
        with zipfile.ZipFile(self.path("vm.zip"), "a") as z:
            z.writestr(zipfile.ZipInfo("lib/dos.txt", (2003, 4, 5, 6, 7, 8)), b"dos")
        with open(self.path("vm.zip"), "rb") as f:
            runtime = f.read()

        target = self.path("product", "Windows", "resource", "jre")
        os.makedirs(target)
        self.assertTrue(self.unpack(packkit.pack_bytes(runtime), target))
        readonly = os.path.join(target, "lib", "readonly.txt")
        self.assertEqual(os.stat(readonly).st_mode & 0o222, 0, "owner-write clear: read-only")
        self.assertNotEqual(os.stat(os.path.join(target, "bin", "java.exe")).st_mode & 0o200, 0)
        dated = os.stat(os.path.join(target, "lib", "dated.txt"))
        self.assertEqual((dated.st_mtime, dated.st_atime), (modified, accessed))
        self.assertEqual(os.stat(os.path.join(target, "lib", "dos.txt")).st_mtime,
                         time.mktime((2003, 4, 5, 6, 7, 8, 0, 0, -1)))

        # A second pack replaces the read-only file.
        os.chmod(os.path.join(source, "lib", "readonly.txt"), 0o644)
        packkit.write(os.path.join(source, "lib", "readonly.txt"), b"second")
        os.chmod(os.path.join(source, "lib", "readonly.txt"), 0o444)
        runtime = packkit.info_zip(source, ["lib"], self.path("vm.zip"))
        self.assertTrue(self.unpack(packkit.pack_bytes(runtime), target))
        with open(readonly, "rb") as f:
            self.assertEqual(f.read(), b"second")
        self.assertEqual(os.stat(readonly).st_mode & 0o222, 0)

    def test_a_damaged_entry_is_skipped_and_removed(self):
        good = b"good data " * 1000
        broken = b"broken data " * 1000
        runtime = bytearray(packkit.zip_bytes([("bin/java.exe", good), ("lib/broken.txt", broken),
                                               ("lib/after.txt", good)]))
        # Damage the compressed data of lib/broken.txt: it inflates to something else, or not at
        # all, and either way its CRC-32 does not match.
        with zipfile.ZipFile(io.BytesIO(bytes(runtime))) as z:
            info = z.getinfo("lib/broken.txt")
        data_start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
        for at in range(data_start + 5, data_start + info.compress_size - 5, 7):
            runtime[at] ^= 0x55
        target = self.path("product", "Windows", "resource", "jre")
        os.makedirs(target)
        self.assertTrue(self.unpack(packkit.pack_bytes(bytes(runtime)), target))
        self.assertEqual(packkit.tree(target), ["bin", "bin/java.exe", "lib", "lib/after.txt"])


if __name__ == "__main__":
    corvane.main()
