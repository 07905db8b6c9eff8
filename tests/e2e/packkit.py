"""Helpers of the VM pack tests: local HTTP and FTP servers on 127.0.0.1, started and stopped by
the test, and VM packs made with Python's zipfile and with Info-ZIP zip."""
import http.server
import io
import os
import socket
import subprocess
import threading
import time
import unittest
import zipfile

import corvane

FAKEJAVA = corvane.build_path("tests", "fakejava")
BLOCK = 1024



def drop_proxies():
    """Removes the proxy variables from this test process's environment, which the Windows
    programs inherit: WinINet under Wine would send the requests for the local servers there."""
    for name in ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy"):
        os.environ.pop(name, None)
        os.environ.pop(name.upper(), None)


class Reply:
    """What the HTTP server answers for one path: a status and a body; with drop_after, the
    Content-Length of the whole body is announced but the connection is closed after that many
    bytes."""

    def __init__(self, body=b"", status=200, drop_after=None):
        self.body, self.status, self.drop_after = body, status, drop_after


class HttpServer:
    """An HTTP server on 127.0.0.1 and a free port, answering from `replies` ({path: Reply});
    404 for any other path. Use as a context manager."""

    def __init__(self, replies=None):
        self.replies = dict(replies or {})
        self.requests = []
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                server.requests.append(self.path)
                reply = server.replies.get(self.path, Reply(b"not here", 404))
                self.send_response(reply.status)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(reply.body)))
                self.end_headers()
                if reply.drop_after is None:
                    self.wfile.write(reply.body)
                else:
                    self.wfile.write(reply.body[:reply.drop_after])
                    self.wfile.flush()
                    self.connection.shutdown(socket.SHUT_RDWR)
                    self.close_connection = True

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(timeout=30)


def unused_port():
    """A port on 127.0.0.1 that nothing listens on (it was free a moment ago)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_21_taken():
    """Why the FTP tests cannot have port 21 on 127.0.0.1, or None when they can."""
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", 21))
        except OSError as error:
            return "port 21 on 127.0.0.1 is not available (%s)" % error
    return None


class FtpServer:
    """An anonymous read-only FTP server for `folder` on 127.0.0.1, port 21 (WinINet always
    connects to that port), run by Debian's own python3, which has python3-pyftpdlib. Use as a
    context manager; skip the test first when port_21_taken(). When another server got the port
    in between, the test is skipped."""

    PYTHON = "/usr/bin/python3"
    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ftp_server.py")

    def __init__(self, folder):
        self.folder = folder
        self.banner = "corvane-test-%d-%d" % (os.getpid(), id(self))
        self.proc = None

    def __enter__(self):
        self.proc = subprocess.Popen([self.PYTHON, self.SCRIPT, self.folder, self.banner],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                error = self.proc.stderr.read().decode(errors="replace")
                taken = port_21_taken()
                if taken:
                    raise unittest.SkipTest("FTP cases skipped: " + taken)
                raise AssertionError("the FTP server ended at once: " + error)
            try:
                with socket.create_connection(("127.0.0.1", 21), timeout=5) as s:
                    if self.banner.encode() in s.recv(200):
                        return self
            except OSError:
                pass
            time.sleep(0.1)
        self.__exit__()
        raise AssertionError("the FTP server did not answer on port 21")

    def __exit__(self, *exc):
        if self.proc is not None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc.stderr.close()


def fakejava_bytes(variant="java"):
    with open(os.path.join(FAKEJAVA, variant, "java.exe"), "rb") as f:
        return f.read()


def zip_bytes(entries):
    """A ZIP archive made with zipfile: entries is a list of (name, bytes) or of (ZipInfo, bytes)
    in archive order; names are stored exactly as given (backslashes too)."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def runtime_zip(prefix="", java_config=b""):
    """A vm.zip with the Java stand-in at PREFIXbin/java.exe (prefix "" or "jre/"), its
    configuration beside it, and a lib folder."""
    return zip_bytes([(prefix + "bin/", b""),
                      (prefix + "bin/java.exe", fakejava_bytes()),
                      (prefix + "bin/fakejava.cfg", java_config),
                      (prefix + "lib/rt.jar", b"PK\x05\x06" + b"\0" * 18)])


def pack_bytes(vm_zip, extra=(), properties=b"vm.version=1\n"):
    """A VM pack: "vm.zip", "vm.properties" and further entries (name, bytes)."""
    entries = [("vm.zip", vm_zip)] + list(extra)
    if properties is not None:
        entries.append(("vm.properties", properties))
    return zip_bytes(entries)


def pack_of_exact_size(vm_zip, size):
    """A VM pack of exactly `size` bytes: vm.properties, stored uncompressed, is padded to fit."""
    def build(padding):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as z:
            z.writestr(zipfile.ZipInfo("vm.zip", (2020, 1, 1, 0, 0, 0)), vm_zip)
            z.writestr(zipfile.ZipInfo("vm.properties", (2020, 1, 1, 0, 0, 0)), b"#" * padding)
        return out.getvalue()
    data = build(0)
    data = build(size - len(data))
    assert len(data) == size, (len(data), size)
    return data


def info_zip(folder, names, output):
    """A ZIP archive made by Info-ZIP zip from `names` below `folder` (Unix host attributes and
    "UT" extended timestamps, as zip stores them by default)."""
    if os.path.exists(output):
        os.unlink(output)
    subprocess.run(["zip", "-q", "-r", output] + list(names), cwd=folder, check=True)
    with open(output, "rb") as f:
        return f.read()


def product(root):
    """A product folder as an installer leaves it: Windows\\jvmspecs exists, where the pack is
    downloaded to. Returns the folder."""
    os.makedirs(os.path.join(root, "Windows", "jvmspecs"))
    return root


def tree(root):
    """Every file and folder below root, as relative paths with "/"."""
    found = []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path
