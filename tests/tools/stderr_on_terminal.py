"""Runs a program with its standard error on a pseudo-terminal and prints what it wrote there.

Usage: stderr_on_terminal.py [--stdout-too] PROGRAM [ARGUMENT...]

Standard output goes to /dev/null, or with --stdout-too to the same terminal. What the terminal
received is printed on standard output, byte for byte (the terminal makes each LF a CR LF), and
the program's exit status is this script's.
"""

import os
import pty
import subprocess
import sys


def main():
    arguments = sys.argv[1:]
    both = arguments[:1] == ["--stdout-too"]
    if both:
        arguments = arguments[1:]
    master, terminal = pty.openpty()
    program = subprocess.Popen(arguments, stdin=subprocess.DEVNULL,
                               stdout=terminal if both else subprocess.DEVNULL, stderr=terminal)
    os.close(terminal)
    received = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            # The terminal's far end closed: the program has ended.
            break
        if not chunk:
            break
        received += chunk
    status = program.wait()
    sys.stdout.buffer.write(received)
    return status


if __name__ == "__main__":
    sys.exit(main())
