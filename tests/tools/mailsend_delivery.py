"""mailsend, run as a program, delivers a message to a real SMTP server on 127.0.0.1.

Usage: /usr/bin/python3 mailsend_delivery.py PROGRAM [ARGUMENT...]

PROGRAM and its arguments start mailsend, named by absolute paths: mailsend itself on Linux,
or Wine and mailsend.exe.
The server is tests/e2e/smtp_sink.py (aiosmtpd); what it received is read with Python's email
package. Prints what differs and exits 1 when the message did not arrive as sent.
"""

import email
import email.policy
import json
import os
import subprocess
import sys
import tempfile

E2E = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e")
BODY = "Gr\u00fc\u00dfe from the build machine.\n\nA second paragraph, and a line that starts with a dot:\n.done\n"


def main():
    command = sys.argv[1:]
    if not command:
        sys.stderr.write(__doc__)
        return 2
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        inbox = os.path.join(folder, "inbox")
        os.mkdir(inbox)
        with open(os.path.join(folder, "body.txt"), "w", encoding="utf-8") as body:
            body.write(BODY)
        server = subprocess.Popen([sys.executable, os.path.join(E2E, "smtp_sink.py"), inbox],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            port = server.stdout.readline().strip()
            if not port.isdigit():
                print("the SMTP server did not start")
                return 1
            # The body file is named relative to the folder that mailsend starts in, which a
            # Windows program sees as well as a Linux one.
            run = subprocess.run(command + ["--server", "127.0.0.1", "--port", port,
                                            "--from", "sender@example.org", "--from-name", "The Sender",
                                            "--to", "banned@example.net", "--subject", "A notice from Windows",
                                            "--body", "body.txt", "--quiet"],
                                 cwd=folder, capture_output=True, text=True, timeout=120)
        finally:
            server.stdin.close()
            server.wait(timeout=30)
        if run.returncode != 0:
            failures.append("mailsend ended with %d; standard error: %r" % (run.returncode, run.stderr))
        if not run.stdout.endswith("done\n"):
            failures.append("the last event is not done: %r" % run.stdout)
        try:
            with open(os.path.join(inbox, "message-1.json")) as stream:
                envelope = json.load(stream)
            with open(os.path.join(inbox, "message-1.eml"), "rb") as stream:
                message = email.message_from_binary_file(stream, policy=email.policy.default)
        except OSError as error:
            failures.append("the server received no message: %s" % error)
        else:
            expected = {"mail_from": "sender@example.org", "rcpt_tos": ["banned@example.net"]}
            if envelope != expected:
                failures.append("envelope %r, not %r" % (envelope, expected))
            for name, value in (("From", "The Sender <sender@example.org>"), ("To", "banned@example.net"),
                                ("Subject", "A notice from Windows")):
                if str(message[name]) != value:
                    failures.append("%s: %r, not %r" % (name, str(message[name]), value))
            for name in ("Date", "Message-ID"):
                if message[name] is None:
                    failures.append("no %s header" % name)
            text = message.get_content() if not message.is_multipart() else ""
            # The lines as written, whatever ending the message's layout gives the last one.
            if text.replace("\r\n", "\n").rstrip("\n") != BODY.rstrip("\n"):
                failures.append("body %r, not %r" % (text, BODY))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
