#!/usr/bin/env bash
# The main job: installs what is missing, builds everything, makes a sample installer with
# sfxbuild and runs it under Wine in silent mode with the debug log on and no Java named, so the
# launcher finds its Java by itself: the payload carries JVM specifications (build properties
# "withvm" 20 and one JVM specification) and a bundled runtime (fakejava, the test suite's Java 11
# stand-in, which records what it was handed and exits with 42). Then it shows what happened:
# how the launcher chose its VM (its VRX_DEBUG report), the working directory, sea_loc, the .vrx
# after the heap option, the command line the Java program got, the exit code and sea.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/bootstrap.sh
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)" >/dev/null
  echo "built: $preset"
done

export CORVANE_WINEPREFIX="$root/build/win64/wineprefix"
export WINEPREFIX="$CORVANE_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
winpath() { echo "Z:${1//\//\\}"; }
run=$(mktemp -d)
# The launcher writes its report on its console, which a test harness reads back (conrun); under
# Wine a console has a screen buffer only when the session's wineserver started with an X
# display, so the run has a display of its own and a wineserver started with it.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
read -r -t 30 display_number <&"${XVFB[0]}"
export DISPLAY=":$display_number"
trap 'rm -rf "$run"; /usr/lib/wine/wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p
/usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1 || true
mkdir -p "$run/tree/Windows/lib" "$run/tree/Windows/jvmspecs" "$run/tree/Windows/resource/jre/bin" \
  "$run/tree/data/docs" "$run/temp" "$run/start" "$run/dist"
cp build/win64/launcher/jlauncher.exe "$run/tree/Windows/setup.exe"
printf '%s\r\n' 'vrx.application.name=Sample' \
  'vrx.nl.java.launcher.main.class=com.example.Main' \
  'vrx.class.path=lib\app.jar' \
  'vrx.nl.valid.vm.list=J2' \
  'vrx.user.dir=..\data' \
  'vrx.nl.java.option.java.heap.size.initial=64m' > "$run/tree/Windows/setup.vrx"
# The build properties: search with the JVM specification, else take the bundled runtime.
printf '%s\r\n' 'build.option=withvm' \
  'build.with.vm.search.option=20' \
  'build.jvmspec.applicable=true' \
  'build.jvmspec.total.num=1' \
  'build.jvmspec.0=jre11.spec' > "$run/tree/Windows/jvmspecs/jvmspecs.properties"
# The JVM specification: a Java 11 runtime registered by its installer, or one in a jre-11 folder
# beside the folder that holds the installer.
printf '%s\r\n' 'DESC: Java 11 runtime' \
  'JVM_EXE: bin\java.exe' \
  'JVM_PROPERTIES' \
  'java.version=11*' \
  '/:' \
  'PLATFORM_HINT:' \
  '\HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\JRE\11*\JavaHome' \
  '/:' \
  'PATH_HINT:' \
  '..\jre-11' \
  '/:' > "$run/tree/Windows/jvmspecs/jre11.spec"
printf 'PK' > "$run/tree/Windows/jvmspecs/Verify.jar"
cp build/win64/tests/fakejava/java11/java.exe "$run/tree/Windows/resource/jre/bin/java.exe"
printf 'exit=42\n' > "$run/tree/Windows/resource/jre/bin/fakejava.cfg"
printf 'PK' > "$run/tree/Windows/lib/app.jar"
printf 'A sample payload.\r\n' > "$run/tree/data/docs/readme.txt"
head -c 200000 /dev/urandom > "$run/tree/data/app.bin"

echo
echo "== Building a sample installer with sfxbuild"
build/native/tools/sfxbuild/sfxbuild --stub build/win64/sfx/sfxstub.exe --launcher 'Windows\setup.exe' \
  -o "$run/dist/setup.exe" --quiet "$run/tree"
echo "setup.exe: $(stat -c %s "$run/dist/setup.exe") bytes (stub $(stat -c %s build/win64/sfx/sfxstub.exe)" \
     "bytes, header and ZIP of the tree below)"
(cd "$run/tree" && find . -type f | sort | sed "s|^\./|  |")

args=(-i silent -jvmxms 256m)
echo
echo "== Running: setup.exe ${args[*]}"
echo "   (VRX_DEBUG=true, TEMP=$run/temp)"
build/win64/wine-run build/win64/tests/runexe.exe --code-file "$(winpath "$run/exit.code")" \
  --cwd "$(winpath "$run/start")" --env VRX_DEBUG=true \
  --env TMP="$(winpath "$run/temp")" --env TEMP="$(winpath "$run/temp")" \
  -- "$(winpath "$run/dist/setup.exe")" "${args[@]}" | sed 's/\r$//; s/^/  output: /' || true

wd=$(find "$run/temp" -mindepth 1 -maxdepth 1 -type d -name 'I*' | head -1)
if [ -n "$wd" ]; then
  echo
  echo "== How the launcher chose its VM: its console, with VRX_DEBUG=true (the unpacked launcher"
  echo "   started again as the installer started it, on a console the harness reads back)"
  build/win64/wine-run build/win64/tests/conrun.exe --screen "$(winpath "$run/screen.txt")" \
    --cwd "$(winpath "$wd")" --env VRX_DEBUG=true \
    --env TMP="$(winpath "$run/temp")" --env TEMP="$(winpath "$run/temp")" \
    -- "$(winpath "$wd/Windows/setup.exe")" "${args[@]}" >/dev/null 2>&1 || true
  # Rows the console wrapped at its 160 columns are joined again.
  python3 - "$run/screen.txt" <<'PY' || echo "  (the console could not be read)"
import sys
lines, previous = [], ""
for row in open(sys.argv[1], encoding="utf-8").read().split("\n"):
    if len(previous) >= 159:
        lines[-1] += (" " if len(previous) == 159 else "") + row
    else:
        lines.append(row)
    previous = row
print("\n".join("  " + line for line in lines if line))
PY
fi
echo
echo "== Working directory: ${wd:-none was made}"
if [ -n "$wd" ]; then
  (cd "$wd" && find . -type f | sort | sed "s|^\./|  |")
  echo
  echo "== sea_loc (the installer's path in UTF-8, then 0A 00):"
  od -A d -t x1z "$wd/sea_loc" | sed 's/^/  /'
  echo
  echo "== Windows/setup.vrx after -jvmxms 256m:"
  sed 's/\r$/  [CR LF]/; s/^/  /' "$wd/Windows/setup.vrx"
fi
echo
echo "== What the Java program got:"
record="${wd:-none}/Windows/resource/jre/bin/fakejava.record"
if [ -f "$record" ]; then
  python3 - "$record" <<'PY'
import json, sys
r = json.loads(open(sys.argv[1], encoding="utf-8").readline())
print("  command line:      %s" % r["commandLine"])
print("  current directory: %s" % r["cwd"])
print("  main class:        %s" % r["mainClass"])
PY
else
  echo "  the Java program did not run"
fi
echo
echo "== Exit code of the installer: $(cat "$run/exit.code" 2>/dev/null || echo unknown) (the program's 42 = 0x0000002A)"
echo
echo "== sea.log:"
sed 's/\r$//; s/^/  /' "$run/start/sea.log"
