"""Planted DLLs under Wine: an installer, and the launcher, in a folder that holds a DLL under the
name of every system DLL they, the progress window and the folder picker bring in. Each planted
DLL (tests/plantdll) leaves a marker file beside itself when it is loaded. The programs must run
to the end with no marker written, under Wine's default settings and with every planted name
forced native (WINEDLLOVERRIDES=...=n,b), which makes Wine take a DLL from the program's folder
wherever its search for that name reaches that folder."""
import glob
import os
import shutil
import time

import corvane
import stubkit
from corvane import win_path
from test_stub_window import CHOOSE, WindowTestCase

PLANT = corvane.build_path("tests", "plantdll.dll")
JLAUNCHER = corvane.build_path("launcher", "jlauncher.exe")
FAKEJAVA = corvane.build_path("tests", "fakejava", "java", "java.exe")

# What the stub, its window and its folder picker load under Wine 8 (WINEDEBUG=+loaddll), and
# what the launcher and those system DLLs load on Windows besides.
PLANTED = ("advapi32 clbcatq combase comctl32 comdlg32 cryptbase dwmapi gdi32 imm32 kernel32 kernelbase "
           "msctf msimg32 msvcrt ntdll ole32 oleaut32 propsys psapi rpcrt4 sechost shcore shell32 shlwapi "
           "ucrtbase user32 userenv uxtheme version win32u winex11.drv zlib1").split()
# Not forced native: the DLLs every process has before any of its own code runs, which Windows
# takes from its known DLLs whatever the search order, and which Wine cannot run native at all.
NEVER_NATIVE = {"kernel32", "kernelbase", "msvcrt", "ntdll"}


def plant(folder):
    for name in PLANTED:
        shutil.copyfile(PLANT, os.path.join(folder, name if "." in name else name + ".dll"))


def markers(folder):
    return sorted(os.path.basename(m) for m in glob.glob(os.path.join(folder, "*.loaded")))


# The settings each test runs under. A planted DLL that got loaded regardless would crash the
# program on its missing functions; Wine's debugger is kept from starting then (winedbg.exe=d).
SETTINGS = {
    "default": "mscoree,mshtml=;winedbg.exe=d",
    "forced native": "mscoree,mshtml=;winedbg.exe=d;%s=n,b"
                     % ",".join(n for n in PLANTED if n not in NEVER_NATIVE),
}


class PlantedDlls(WindowTestCase):
    def installer(self):
        tree = self.path("tree")
        stubkit.make_tree(tree)
        installer = stubkit.make_installer(tree, self.path("dist", "setup.exe"))
        plant(os.path.dirname(installer))
        return installer

    def test_silent_installer(self):
        installer = self.installer()
        for setting, overrides in SETTINGS.items():
            with self.subTest(setting):
                shutil.rmtree(self.path("temp"), ignore_errors=True)
                run = stubkit.run_installer(self.dir, installer, ["-i", "silent"], exit_code=0x1234,
                                            unix_env={"WINEDLLOVERRIDES": overrides})
                self.assertEqual(run.code, 0x1234, run)
                self.assertEqual(markers(os.path.dirname(installer)), [], run)

    def test_installer_with_its_window(self):
        installer = self.installer()
        for setting, overrides in SETTINGS.items():
            with self.subTest(setting):
                run = self.start(installer, exit_code=0x4321, temp=self.path("temp-" + setting.replace(" ", "-")),
                                 unix_env={"WINEDLLOVERRIDES": overrides})
                self.assertEqual(run.wait(), 0x4321, run.log())
                self.assertEqual(markers(os.path.dirname(installer)), [], run.log())

    def test_folder_picker(self):
        # A damaged payload offers Choose; the picker opens, OK starts a second attempt, which
        # fails the same way, and Enter ends the installer.
        installer = self.path("dist", "setup.exe")
        os.makedirs(os.path.dirname(installer))
        with open(stubkit.STUB, "rb") as f, open(installer, "wb") as out:
            out.write(f.read() + b"[>N\0" + b"\0" * 1024 + b"no archive here" * 100)
        plant(os.path.dirname(installer))
        for setting, overrides in SETTINGS.items():
            with self.subTest(setting):
                run = self.start(installer, temp=self.path("temp-" + setting.replace(" ", "-")),
                                 unix_env={"WINEDLLOVERRIDES": overrides})
                window = self.window()
                self.wait_for_log(run, "*** FAILURE: Unable to unzip file")
                time.sleep(0.5)
                self.click(window, CHOOSE)
                picker = self.window("Browse for Folder")
                self.display.press(picker, "Return")
                deadline = time.time() + 30
                while run.log().count("*** FAILURE: Unable to unzip file") < 2 and time.time() < deadline:
                    time.sleep(0.1)
                self.display.press(window, "Return")
                self.assertEqual(run.wait(), 0xFFFFFFFF, run.log())
                self.assertEqual(run.log().count("Extracting files."), 2, run.log())
                self.assertEqual(markers(os.path.dirname(installer)), [], run.log())
                os.unlink(os.path.join(self.dir, "log", "sea.log"))

    def test_launcher(self):
        app = self.path("app")
        os.makedirs(app)
        shutil.copyfile(JLAUNCHER, os.path.join(app, "app.exe"))
        with open(os.path.join(app, "app.vrx"), "w") as f:
            f.write("vrx.nl.java.launcher.main.class=com.example.Main\nvrx.class.path=lib\\a.jar\n"
                    "vrx.nl.valid.vm.list=J2\n")
        plant(app)
        jdk = self.path("jdk", "bin")
        os.makedirs(jdk)
        shutil.copyfile(FAKEJAVA, os.path.join(jdk, "java.exe"))
        with open(os.path.join(jdk, "fakejava.cfg"), "w") as f:
            f.write("exit=0x2A\n")
        temp = self.path("temp")
        os.makedirs(temp)
        for setting, overrides in SETTINGS.items():
            with self.subTest(setting):
                result = corvane.run_windows(os.path.join(app, "app.exe"),
                                             ["VRX_VM", win_path(os.path.join(jdk, "java.exe"))],
                                             env={"TMP": win_path(temp), "TEMP": win_path(temp)},
                                             extra_env={"WINEDLLOVERRIDES": overrides})
                self.assertEqual(result.code, 0x2A, result)
                self.assertEqual(markers(app), [], result)


if __name__ == "__main__":
    corvane.main()
