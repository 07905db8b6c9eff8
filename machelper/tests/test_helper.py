#!/usr/bin/env python3
"""The helper as launchd starts it: its own process, no arguments, its Mach service a socket of
the XPC layer. Clients in other processes (copies of helperclient, each with the code signature
a case gives it) send it messages. The application it starts is a fixture bundle whose
executable records its arguments and waits until the test releases it."""

import os
import plistlib
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

HELPER = os.environ["MACHELPER_HELPER"]
CLIENT = os.environ["MACHELPER_CLIENT"]
OBJCOPY = os.environ.get("OBJCOPY") or "objcopy"

SERVICE = "com.talvik.cv.helper"
TEAM = "Q7RZ4K0WXN"
REQUIREMENT = (
    "identifier com.talvik.authenticator and (certificate leaf[field.1.2.840.113635.100.6.1.9] "
    "/* exists */ or certificate 1[field.1.2.840.113635.100.6.2.6] /* exists */ and certificate "
    "leaf[field.1.2.840.113635.100.6.1.13] /* exists */ and certificate leaf[subject.OU] = "
    '"Q7RZ4K0WXN")'
)
DEVELOPER_ID = (
    "identifier com.talvik.authenticator\n"
    "certificate leaf field.1.2.840.113635.100.6.1.13\n"
    "certificate 1 field.1.2.840.113635.100.6.2.6\n"
    "certificate leaf subject.OU Q7RZ4K0WXN\n"
)
APP_STORE = "identifier com.talvik.authenticator\ncertificate leaf field.1.2.840.113635.100.6.1.9\n"

SUCCESS = "reply error=nil text=SUCCESS Reply String"
NO_EXECUTABLE = "reply error=NSCocoaErrorDomain/4 text=nil"
INVALIDATED = "error-handler NSCocoaErrorDomain/4099"

# Records its arguments, one a line, then stays until the test releases it (a minute at most).
RECORDER = """#!/bin/sh
printf '%s\\n' "$@" > "$CORVANE_TEST_RECORDS/$$.part" && mv "$CORVANE_TEST_RECORDS/$$.part" "$CORVANE_TEST_RECORDS/$$.args"
i=0
while [ ! -e "$CORVANE_TEST_RECORDS/release" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
"""


def wait_until(condition, what, seconds=30):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.02)


class PropertyLists(unittest.TestCase):
    """Both property lists, taken back out of the helper's executable."""

    def section(self, name):
        with tempfile.TemporaryDirectory() as directory:
            out = os.path.join(directory, name)
            subprocess.run([OBJCOPY, "-O", "binary", "--only-section=" + name, HELPER, out], check=True)
            with open(out, "rb") as f:
                return f.read()

    def test_sections_hold_the_property_lists(self):
        expected = {
            "__info_plist": {
                "CFBundleIdentifier": SERVICE,
                "CFBundleInfoDictionaryVersion": "6.0",
                "CFBundleName": SERVICE,
                "CFBundleVersion": "1.4",
                "SMAuthorizedClients": [REQUIREMENT],
            },
            "__launchd_plist": {"Label": SERVICE, "MachServices": {SERVICE: True}},
        }
        for name, plist in expected.items():
            with self.subTest(section=name):
                data = self.section(name)
                self.assertTrue(data, "the executable has no section " + name)
                self.assertEqual(plistlib.loads(data), plist)


class Service(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="machelper-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.records = self.mkdir("records")
        self.bundle = self.make_bundle("Recorder.app", executable="Recorder", content=RECORDER)
        self.env = dict(os.environ, CORVANE_XPC_SERVICES=self.mkdir("services"),
                        CORVANE_TEST_RECORDS=self.records)
        self.clients = {}
        self.start_helper(HELPER)

    def start_helper(self, executable):
        """Starts the helper as launchd would: no arguments, the root directory as working
        directory; returns once its service's socket exists."""
        self.log_path = os.path.join(self.dir, "helper.log")
        self.log = open(self.log_path, "a")
        self.helper = subprocess.Popen([executable], env=self.env, cwd="/", stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop_helper)
        socket = os.path.join(self.env["CORVANE_XPC_SERVICES"], SERVICE)
        wait_until(lambda: os.path.exists(socket) or self.helper.poll() is not None, "the helper's socket")
        self.assertIsNone(self.helper.poll(), "the helper ended: " + self.helper_log())

    def stop_helper(self):
        open(os.path.join(self.records, "release"), "w").close()
        self.helper.terminate()
        self.helper.wait(timeout=30)
        self.log.close()
        socket = os.path.join(self.env["CORVANE_XPC_SERVICES"], SERVICE)
        if os.path.exists(socket):
            os.unlink(socket)

    def helper_log(self):
        with open(self.log_path) as f:
            return f.read()

    def mkdir(self, *parts):
        path = os.path.join(self.dir, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def make_bundle(self, name, executable=None, content=None, mode=0o755):
        """An application bundle in the layout that NSBundle understands here (GNUstep's)."""
        bundle = self.mkdir("bundles", name)
        if executable is not None:
            os.makedirs(os.path.join(bundle, "Resources"))
            with open(os.path.join(bundle, "Resources", "Info-gnustep.plist"), "w") as f:
                f.write("{ NSExecutable = %s; }" % executable)
        if content is not None:
            path = os.path.join(bundle, executable)
            with open(path, "w") as f:
                f.write(content)
            os.chmod(path, mode)
        return bundle

    def client(self, signature):
        """A copy of the client program whose code signature is signature (None: unsigned)."""
        if signature not in self.clients:
            path = os.path.join(self.mkdir("clients", str(len(self.clients))), "authenticator")
            shutil.copy2(CLIENT, path)
            if signature is not None:
                os.setxattr(path, "user.corvane.signature", signature.encode())
            self.clients[signature] = path
        return self.clients[signature]

    def run_client(self, *args, signature=DEVELOPER_ID):
        result = subprocess.run([self.client(signature), *args], env=self.env, capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 0, "client: %s%s\nhelper: %s"
                         % (result.stdout, result.stderr, self.helper_log()))
        return result.stdout.splitlines()

    def records_made(self):
        records = []
        for name in sorted(os.listdir(self.records)):
            if name.endswith(".args"):
                with open(os.path.join(self.records, name)) as f:
                    records.append(f.read().splitlines())
        return records

    def wait_for_records(self, count):
        wait_until(lambda: len(self.records_made()) >= count, "%d started applications" % count)
        records = self.records_made()
        self.assertEqual(len(records), count, records)
        return records

    def assert_nothing_ran_and_helper_serves(self):
        self.assertEqual(self.records_made(), [])
        self.assertEqual(self.run_client("launch", self.bundle), [SUCCESS])
        self.wait_for_records(1)

    def test_launch_replies_and_starts_the_executable_with_both_arguments(self):
        self.assertEqual(self.run_client("launch", self.bundle), [SUCCESS])
        self.assertEqual(self.wait_for_records(1), [["-authenticate", "Arg2"]])

    def test_two_messages_in_a_row_start_two_processes_without_waiting(self):
        # The first application is still running (nothing released it) when the second starts.
        self.assertEqual(self.run_client("launch", self.bundle, "--count", "2"), [SUCCESS, SUCCESS])
        self.assertEqual(self.wait_for_records(2), [["-authenticate", "Arg2"]] * 2)

    def test_any_authorization_data_gives_the_same_launch_and_reply(self):
        kinds = ["external", "none", "0", "1", "31", "32", "1000"]
        for count, kind in enumerate(kinds, 1):
            with self.subTest(authorization=kind):
                self.assertEqual(self.run_client("launch", self.bundle, "--auth", kind), [SUCCESS])
                self.wait_for_records(count)

    def test_only_clients_satisfying_the_requirement_are_served(self):
        cases = [
            ("developer ID of the team", DEVELOPER_ID, True),
            ("application store", APP_STORE, True),
            ("another team", DEVELOPER_ID.replace(TEAM, "AAAAAAAAAA"), False),
            ("another identifier", DEVELOPER_ID.replace("com.talvik.authenticator", "com.example.other"), False),
            ("developer ID without its intermediate certificate",
             DEVELOPER_ID.replace("certificate 1 field.1.2.840.113635.100.6.2.6\n", ""), False),
            ("no identifier", APP_STORE.replace("identifier com.talvik.authenticator\n", ""), False),
            ("unsigned", None, False),
        ]
        started = 0
        for name, signature, served in cases:
            with self.subTest(client=name):
                output = self.run_client("launch", self.bundle, signature=signature)
                if served:
                    started += 1
                    self.assertEqual(output, [SUCCESS])
                    self.wait_for_records(started)
                else:
                    self.assertEqual(output, [INVALIDATED])
                    self.assertEqual(len(self.records_made()), started)
                    self.assertIn("refused a client that does not satisfy the code signing requirement",
                                  self.helper_log())

    def test_malformed_messages_end_the_connection_and_nothing_else(self):
        def frame(message):
            body = message if isinstance(message, bytes) else plistlib.dumps(message, fmt=plistlib.FMT_BINARY)
            return struct.pack(">I", len(body)) + body

        launch = "launchCorvaneApplication:authorization:withReply:"
        path = ["string", self.bundle]
        small = plistlib.dumps({"selector": launch}, fmt=plistlib.FMT_BINARY)
        # The dictionary's value refers to the dictionary itself.
        cyclic = bytearray(small)
        cyclic[small.index(b"\xd1") + 2] = 0
        cases = [
            ("a length beyond the limit", struct.pack(">I", 1 << 31)),
            ("a stream that ends inside a message", struct.pack(">I", 100) + b"abc"),
            ("not a property list", frame(b"bplist00 but no more")),
            ("a property list cut short", frame(small[:-5])),
            ("a property list that contains itself", frame(bytes(cyclic))),
            ("a list that is not a dictionary", frame([launch])),
            ("a selector that is no text", frame({"selector": 5, "arguments": []})),
            ("too few arguments", frame({"selector": launch, "arguments": [path], "reply": 1, "replyArity": 2})),
            ("an argument of a kind that does not travel",
             frame({"selector": launch, "arguments": [["object", "x"], ["nil"]], "reply": 1, "replyArity": 2})),
            ("a text where data belongs", frame({"selector": launch, "arguments": [["data", "x"], ["nil"]],
                                                  "reply": 1, "replyArity": 2})),
            ("a call without its reply", frame({"selector": launch, "arguments": [path, ["nil"]]})),
            ("a reply block of too many arguments",
             frame({"selector": launch, "arguments": [path, ["nil"]], "reply": 1, "replyArity": 9})),
            ("a reply that answers no call", frame({"replyTo": 7, "arguments": []})),
        ]
        for name, data in cases:
            with self.subTest(message=name):
                self.assertEqual(self.run_client("raw", data.hex()), ["closed"])
                self.assertIsNone(self.helper.poll(), self.helper_log())
        self.assertEqual(self.helper_log().count("the connection is invalidated"), len(cases), self.helper_log())
        self.assert_nothing_ran_and_helper_serves()

    def test_a_helper_without_its_information_property_list_serves_no_one(self):
        # Without SMAuthorizedClients the helper knows no authorized client.
        stripped = os.path.join(self.dir, "helper-without-info-plist")
        subprocess.run([OBJCOPY, "--remove-section=__info_plist", HELPER, stripped], check=True)
        self.stop_helper()
        self.start_helper(stripped)
        self.assertEqual(self.run_client("launch", self.bundle), [INVALIDATED])
        self.assertIn("<Helper Tool> Refused a connection", self.helper_log())
        self.assertEqual(self.records_made(), [])

    def test_a_path_without_an_executable_gets_an_error_and_starts_nothing(self):
        plain_file = os.path.join(self.dir, "plain-file")
        open(plain_file, "w").close()
        cases = [
            ("no such path", [os.path.join(self.dir, "nowhere.app")]),
            ("bundle without executable", [self.make_bundle("Empty.app")]),
            ("executable named but missing", [self.make_bundle("Missing.app", executable="Missing")]),
            ("executable not executable", [self.make_bundle("Text.app", executable="Text", content="x", mode=0o644)]),
            ("a plain file", [plain_file]),
            ("path sent as data", [self.bundle, "--path-as-data"]),
        ]
        for name, args in cases:
            with self.subTest(path=name):
                self.assertEqual(self.run_client("launch", *args), [NO_EXECUTABLE])
        self.assert_nothing_ran_and_helper_serves()

    def test_an_undeclared_message_is_refused(self):
        self.assertEqual(self.run_client("undeclared"), [INVALIDATED])
        self.assertIn("replyString:authorization:withReply: is refused", self.helper_log())
        self.assert_nothing_ran_and_helper_serves()


if __name__ == "__main__":
    unittest.main(verbosity=2)
