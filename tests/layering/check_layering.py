#!/usr/bin/env python3
"""Fails when an include crosses a layer it must not cross.

- The core (mime, mail, net, tools/mailsend and the platform pieces under them) includes no Qt,
  POSIX or Windows header, except in a backend file: one inside a folder named posix/ or win32/.
- Nothing below the program (mime, mail, net, platform, tools) includes a header of app/.
- No production code (bench/ included) includes a header of tests/.

Prints each offending line as path:line: reason, and exits 1 when there is one.
"""
import argparse
import pathlib
import re
import sys

CORE = ("mime/", "mail/", "net/", "tools/mailsend/")
# The platform pieces the core stands on. The windows' pieces (ui, shell) and the sockets
# library itself (winsock, a Linux library by nature) are not among them.
CORE_PLATFORM = ("platform/messages/", "platform/files/", "platform/loader/", "platform/ansi/",
                 "platform/error/", "platform/seam/", "platform/console/", "platform/secrets/",
                 "platform/registry/", "platform/component/", "platform/system/", "platform/text/")
BELOW_APP = ("mime/", "mail/", "net/", "platform/", "tools/")
PRODUCTION = ("app/", "mime/", "mail/", "net/", "platform/", "tools/", "bench/")
BACKEND_FOLDERS = ("posix", "win32")

QT = re.compile(r"^(Q[A-Za-z0-9]+|Qt[A-Za-z0-9]*/.*|q[a-z0-9_]+\.h)$")
POSIX = re.compile(r"^(unistd|fcntl|dlfcn|pthread|poll|signal|termios|dirent|netdb|pwd|grp|"
                   r"spawn|syslog|sched|semaphore|strings|ifaddrs|glob|fnmatch|libgen|"
                   r"utime|wordexp)\.h$|^(sys|netinet|arpa|linux|asm)/")
WINDOWS = re.compile(r"^(windows|winsock|winsock2|ws2tcpip|winbase|winerror|winreg|winuser|"
                     r"windef|winnt|wincrypt|shellapi|shlobj|objbase|io|direct|process|"
                     r"winternl|ntstatus|mswsock)\.h$", re.IGNORECASE)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}


def in_backend(relative: str) -> bool:
    return any(part in BACKEND_FOLDERS for part in pathlib.PurePosixPath(relative).parts[:-1])


def is_core(relative: str) -> bool:
    return relative.startswith(CORE) or relative.startswith(CORE_PLATFORM)


def problems_of(relative: str, text: str):
    core = is_core(relative) and not in_backend(relative)
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        header = match.group(2).strip()
        if core and QT.match(header):
            yield number, f"the core includes Qt ({header}) outside a backend folder"
        elif core and POSIX.search(header):
            yield number, f"the core includes POSIX ({header}) outside a backend folder"
        elif core and WINDOWS.match(header):
            yield number, f"the core includes Windows ({header}) outside a backend folder"
        if relative.startswith(BELOW_APP) and header.startswith("app/"):
            yield number, f"{header} is the program's; nothing below it may include it"
        if header.startswith("tests/"):
            yield number, f"production code includes the tests' {header}"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=pathlib.Path)
    root = parser.parse_args().root
    found = 0
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if not relative.startswith(PRODUCTION):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, reason in problems_of(relative, text):
            print(f"{relative}:{number}: {reason}")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
