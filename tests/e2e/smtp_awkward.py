"""A real SMTP server on 127.0.0.1 that ends its sessions in awkward ways.

Usage: smtp_awkward.py BEHAVIOUR [ADDRESS...]

BEHAVIOUR is one of:
  close-after-message  close the connection right after the reply to the message, without
                       waiting for QUIT
  refuse-quit          answer QUIT with 502 and keep the connection open
  refuse-recipients    refuse each ADDRESS given with 550, take any other

Listens on a free port of 127.0.0.1 and prints it on a line of its own. For each message it
takes it prints a line "taken HELO-NAME RECIPIENT...". Runs until its standard input closes.
"""

import asyncio
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP

from served import free_port, serve


class Handler:
    def __init__(self, behaviour, refused):
        self.behaviour = behaviour
        self.refused = set(refused)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        print("taken", session.host_name, *envelope.rcpt_tos, flush=True)
        if self.behaviour == "close-after-message":
            # Runs once the reply below has been handed to the transport, which writes it
            # out before it closes.
            asyncio.get_running_loop().call_soon(server.transport.close)
        return "250 Message taken"


class RefusingQuit(SMTP):
    async def smtp_QUIT(self, arg):
        await self.push("502 5.5.1 Not now")


class AwkwardController(Controller):
    def factory(self):
        if self.handler.behaviour == "refuse-quit":
            return RefusingQuit(self.handler, **self.SMTP_kwargs)
        return SMTP(self.handler, **self.SMTP_kwargs)


def main():
    arguments = sys.argv[1:]
    behaviours = ("close-after-message", "refuse-quit", "refuse-recipients")
    if not arguments or arguments[0] not in behaviours:
        sys.stderr.write(__doc__)
        return 2
    controller = AwkwardController(Handler(arguments[0], arguments[1:]), hostname="127.0.0.1", port=free_port())
    return serve(controller)


if __name__ == "__main__":
    sys.exit(main())
