"""Runs the real Thunderbird, headless, on a profile and drives it through Marionette.

Usage: thunderbird_session.py PROFILE THUNDERBIRD

Starts THUNDERBIRD on PROFILE (whose prefs set marionette.port to 0, so that Thunderbird writes
the port it chose to PROFILE/MarionetteActivePort), in a process group of its own, and prints
"ready" once a Marionette session in chrome context is open. Then each line of standard input
names a JavaScript file and, after a tab, a JSON array of its arguments; the file is run with
full privileges as the body of a function (one that returns a promise is awaited); its result is printed as one line of JSON, {"value": ...} or {"error": ...}.
When standard input closes, Thunderbird is asked to quit (a signal does not end it cleanly),
and whatever of its process group is left then is killed. A watchdog does the same when the
whole session runs past its bound, so a hang fails the test instead of blocking it.
"""

import json
import os
import signal
import socket
import subprocess
import sys
import time

START_SECONDS = 90
COMMAND_SECONDS = 120
QUIT_SECONDS = 60
SESSION_SECONDS = 240


class Marionette:
    """Marionette's protocol: frames "LENGTH:JSON", commands [0, id, name, parameters] and
    answers [1, id, error, result]."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=COMMAND_SECONDS)
        self.buffer = b""
        self.last_id = 0
        self.read()  # the server's greeting

    def read(self):
        while b":" not in self.buffer:
            self.receive()
        length, rest = self.buffer.split(b":", 1)
        self.buffer = rest
        while len(self.buffer) < int(length):
            self.receive()
        frame, self.buffer = self.buffer[: int(length)], self.buffer[int(length):]
        return json.loads(frame)

    def receive(self):
        data = self.sock.recv(65536)
        if not data:
            raise ConnectionError("Marionette closed the connection")
        self.buffer += data

    def command(self, name, parameters):
        self.last_id += 1
        data = json.dumps([0, self.last_id, name, parameters]).encode()
        self.sock.sendall(str(len(data)).encode() + b":" + data)
        answer = self.read()
        if answer[2]:
            raise RuntimeError(answer[2])
        return answer[3]


def end_group(thunderbird):
    try:
        os.killpg(thunderbird.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    thunderbird.wait()


def wait_for_port(profile, thunderbird):
    deadline = time.monotonic() + START_SECONDS
    path = os.path.join(profile, "MarionetteActivePort")
    while time.monotonic() < deadline:
        if thunderbird.poll() is not None:
            raise RuntimeError("Thunderbird ended with %d before it listened" % thunderbird.returncode)
        try:
            with open(path) as stream:
                text = stream.read().strip()
            if text:
                return int(text)
        except (OSError, ValueError):
            pass
        time.sleep(0.05)
    raise RuntimeError("Thunderbird wrote no Marionette port within %d seconds" % START_SECONDS)


def main():
    profile, program = sys.argv[1], sys.argv[2]
    try:
        os.remove(os.path.join(profile, "MarionetteActivePort"))
    except FileNotFoundError:
        pass
    log = open(os.path.join(profile, "..", "thunderbird.log"), "ab")
    thunderbird = subprocess.Popen(
        [program, "--headless", "--marionette", "-remote-allow-system-access", "--no-remote", "-profile", profile],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)

    def watchdog(signum, frame):
        end_group(thunderbird)
        print(json.dumps({"error": "the session ran past %d seconds" % SESSION_SECONDS}), flush=True)
        os._exit(3)

    signal.signal(signal.SIGALRM, watchdog)
    signal.alarm(SESSION_SECONDS)
    try:
        marionette = Marionette(wait_for_port(profile, thunderbird))
        marionette.command("WebDriver:NewSession", {"capabilities": {}})
        marionette.command("Marionette:SetContext", {"value": "chrome"})
        print("ready", flush=True)
        for line in sys.stdin:
            path, arguments = line.rstrip("\n").split("\t", 1)
            with open(path) as stream:
                script = stream.read()
            try:
                result = marionette.command("WebDriver:ExecuteScript",
                                            {"script": script, "args": json.loads(arguments), "sandbox": "system"})
                print(json.dumps({"value": result.get("value")}), flush=True)
            except RuntimeError as error:
                print(json.dumps({"error": str(error)}), flush=True)
        marionette.command("Marionette:Quit", {"flags": ["eAttemptQuit"]})
        thunderbird.wait(QUIT_SECONDS)
        return 0
    except Exception as error:  # told to the test, which fails on it
        print(json.dumps({"error": "%s: %s" % (type(error).__name__, error)}), flush=True)
        return 1
    finally:
        # Whatever Thunderbird left behind in its group goes with it.
        end_group(thunderbird)


if __name__ == "__main__":
    sys.exit(main())
