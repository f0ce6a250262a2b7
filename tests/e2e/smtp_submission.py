"""A real SMTP submission server on 127.0.0.1: aiosmtpd with TLS and a login that it checks.

Usage: smtp_submission.py [--tls none|starttls|implicit] [--cert PEM --key PEM]
                          [--user NAME --password TEXT] [--mechanisms PLAIN,LOGIN]
                          [--refuse-ehlo] FOLDER

--tls starttls offers STARTTLS and takes a login only after it; implicit speaks TLS from the
first byte; none offers no TLS at all and still offers (and would take) a login over plain text,
so that a test can see that a careful client sends none. --refuse-ehlo answers EHLO with 502, as
a server from before the extensions does. Each message it accepts is kept in
FOLDER as message-N.eml and message-N.json, as smtp_sink.py keeps them, with "login" added (the
user name it logged in with, or null). Prints the port on a line of its own; when its standard
input closes it prints one line per thing it saw that a test asks about ("auth MECHANISM
USER ok", "auth MECHANISM USER refused", "command VERB" for each AUTH, STARTTLS and MAIL) and
ends.
"""

import argparse
import json
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

from served import free_port, serve

seen = []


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
        login = bytes(session.auth_data.login).decode("utf-8") if session.authenticated else None
        record = {"mail_from": envelope.mail_from, "rcpt_tos": list(envelope.rcpt_tos), "login": login}
        self._write(stem + ".json", json.dumps(record).encode("utf-8"))
        return "250 Message kept"


class Checker:
    def __init__(self, user, password):
        self.user = user.encode("utf-8")
        self.password = password.encode("utf-8")

    def __call__(self, server, session, envelope, mechanism, auth_data):
        login = bytes(auth_data.login)
        good = login == self.user and bytes(auth_data.password) == self.password
        seen.append("auth %s %s %s" % (mechanism, login.decode("utf-8", "replace"), "ok" if good else "refused"))
        # Not "handled": aiosmtpd then answers a refusal with its 535.
        return AuthResult(success=good, handled=False, auth_data=auth_data if good else None)


class RecordingSMTP(SMTP):
    refuse_ehlo = False

    async def smtp_EHLO(self, hostname):
        if self.refuse_ehlo:
            seen.append("command EHLO refused")
            await self.push("502 5.5.2 EHLO is not known here")
            return
        return await super().smtp_EHLO(hostname)

    async def smtp_AUTH(self, arg):
        seen.append("command AUTH")
        return await super().smtp_AUTH(arg)

    async def smtp_STARTTLS(self, arg):
        seen.append("command STARTTLS")
        return await super().smtp_STARTTLS(arg)

    async def smtp_MAIL(self, arg):
        seen.append("command MAIL")
        return await super().smtp_MAIL(arg)


class RecordingController(Controller):
    def factory(self):
        return RecordingSMTP(self.handler, **self.SMTP_kwargs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="starttls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--mechanisms", default="PLAIN,LOGIN")
    parser.add_argument("--refuse-ehlo", action="store_true")
    parser.add_argument("folder")
    options = parser.parse_args()

    RecordingSMTP.refuse_ehlo = options.refuse_ehlo
    context = None
    if options.tls != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
    offered = set(options.mechanisms.split(","))
    kwargs = dict(
        authenticator=Checker(options.user, options.password),
        # Under TLS from the first byte aiosmtpd does not count the connection as protected, and
        # without TLS the login is offered on purpose: neither needs its own check of TLS.
        auth_require_tls=options.tls == "starttls",
        auth_exclude_mechanism=[m for m in ("PLAIN", "LOGIN") if m not in offered],
    )
    if options.tls == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    controller = RecordingController(KeepMessages(options.folder), hostname="127.0.0.1", port=free_port(),
                                     ssl_context=context if options.tls == "implicit" else None, **kwargs)
    return serve(controller, seen)


if __name__ == "__main__":
    sys.exit(main())
