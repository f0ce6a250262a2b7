"""A real SMTP server on 127.0.0.1 that refuses senders, recipients and messages by their names.

Usage: smtp_refusing.py

The local part of an address says what becomes of it:
  MAIL FROM  banned@...  553 5.7.1 (refused for good)   later@...  451 4.3.0 (for now)
  RCPT TO    nobody@...  550 5.1.1 (refused for good)   busy@...   450 4.2.1 (for now)
A message whose Subject holds "refuse-me" is refused with 554 5.7.1. Anything else is taken.

Listens on a free port of 127.0.0.1 and prints it on a line of its own. When its standard input
closes it prints a line "taken RECIPIENT..." for each message it took, and ends.
"""

import email
import sys

from aiosmtpd.controller import Controller

from served import free_port, serve


taken = []


def local_part(address):
    return address.rpartition("@")[0]


class Refuser:
    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if local_part(address) == "banned":
            return "553 5.7.1 <%s>: Sender address rejected" % address
        if local_part(address) == "later":
            return "451 4.3.0 <%s>: Temporary lookup failure" % address
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if local_part(address) == "nobody":
            return "550 5.1.1 <%s>: No such user" % address
        if local_part(address) == "busy":
            return "450 4.2.1 <%s>: Mailbox busy, try later" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content)
        if "refuse-me" in str(message.get("Subject", "")):
            return "554 5.7.1 Message refused as spam"
        taken.append("taken " + " ".join(envelope.rcpt_tos))
        return "250 Message kept"


def main():
    controller = Controller(Refuser(), hostname="127.0.0.1", port=free_port())
    return serve(controller, taken)


if __name__ == "__main__":
    sys.exit(main())
