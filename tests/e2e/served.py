"""What the test servers share: a free port on 127.0.0.1, and serving until the test is done.

A server prints its port on a line of its own on standard output and runs until its standard
input closes (the test closes the pipe, or dies and the pipe closes with it) or it is
terminated; then it stops and prints the lines the test asks about, if any.
"""

import signal
import socket
import sys


def free_port():
    # The port is chosen by the system and handed on; nothing else listens in the tests'
    # private network, so it is still free a moment later.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(controller, report=()):
    """Starts the aiosmtpd controller and serves until the end; then prints each line of `report`."""
    controller.start()
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(0))
    try:
        print(controller.port, flush=True)
        sys.stdin.buffer.read()
    finally:
        controller.stop()
        for line in report:
            print(line)
        sys.stdout.flush()
    return 0
