"""A real SMTP server on 127.0.0.1 that keeps what it receives.

Usage: smtp_sink.py [--port N] FOLDER

Listens on 127.0.0.1, on port N or else on a free port (a fixed one such as 25 only inside a
test's own network namespace), and prints that port on a line of its own on standard output. Each message it accepts is kept in FOLDER as message-N.eml (the data exactly as
received, after the transparency dots are taken off) and message-N.json (the envelope:
"mail_from" and "rcpt_tos"), N counting from 1; the .json file appears last, once both are
whole. Runs until its standard input closes or it is terminated.
"""

import json
import os
import sys

from aiosmtpd.controller import Controller

from served import free_port, serve


class KeepMessages:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def _write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path + ".part", "wb") as stream:
            stream.write(data)
        os.replace(path + ".part", path)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = "message-%d" % self.count
        self._write(stem + ".eml", envelope.original_content)
        record = {"mail_from": envelope.mail_from, "rcpt_tos": list(envelope.rcpt_tos)}
        self._write(stem + ".json", json.dumps(record).encode("utf-8"))
        return "250 Message kept"


def main():
    arguments = sys.argv[1:]
    port = None
    if len(arguments) == 3 and arguments[0] == "--port" and arguments[1].isdigit():
        port = int(arguments[1])
        arguments = arguments[2:]
    if len(arguments) != 1:
        sys.stderr.write(__doc__)
        return 2
    controller = Controller(KeepMessages(arguments[0]), hostname="127.0.0.1", port=port or free_port())
    return serve(controller)


if __name__ == "__main__":
    sys.exit(main())
