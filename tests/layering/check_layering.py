#!/usr/bin/env python3
"""Fails when an include crosses a layer it must not cross.

- The core (mime, mail, net, tools/mailsend and the platform pieces under them) includes no Qt,
  POSIX or Windows header, except in a backend file: one inside a folder named posix/ or win32/.
  A project header that the core includes, however deep, is held to the same, so that no header
  outside the core brings Qt in unseen; and the core names no header through a macro, which
  this check could not follow.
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
                 "platform/registry/", "platform/component/", "platform/system/", "platform/translation/")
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
INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\s*([<"])([^>"]+)[>"]')
# Any other text after #include: a macro that names the header.
COMPUTED_INCLUDE = re.compile(r'^\s*#\s*include(?:_next)?\s+([A-Za-z_]\w*)')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}


def in_backend(relative: str) -> bool:
    return any(part in BACKEND_FOLDERS for part in pathlib.PurePosixPath(relative).parts[:-1])


def is_core(relative: str) -> bool:
    return relative.startswith(CORE) or relative.startswith(CORE_PLATFORM)


def problems_of(relative: str, text: str, core: bool):
    for number, line in enumerate(text.splitlines(), 1):
        computed = COMPUTED_INCLUDE.match(line)
        if core and computed:
            yield number, f"the core includes a header through the macro {computed.group(1)}"
            continue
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


def project_headers(text: str):
    for line in text.splitlines():
        match = INCLUDE.match(line)
        if match and match.group(1) == '"':
            yield match.group(2).strip()


def core_files(texts: dict) -> dict:
    """The core's own files outside backends, and every project header they reach, each with
    the core file that first reaches it (itself for the core's own)."""
    reached = {relative: relative for relative in texts if is_core(relative) and not in_backend(relative)}
    pending = list(reached)
    while pending:
        relative = pending.pop()
        for header in project_headers(texts[relative]):
            if header in texts and header not in reached and not in_backend(header):
                reached[header] = reached[relative]
                pending.append(header)
    return reached


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=pathlib.Path)
    root = parser.parse_args().root
    texts = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.startswith(PRODUCTION):
            texts[relative] = path.read_text(encoding="utf-8", errors="replace")
    core = core_files(texts)
    found = 0
    for relative, text in texts.items():
        through = core.get(relative)
        for number, reason in problems_of(relative, text, through is not None):
            if through not in (None, relative) and reason.startswith("the core"):
                reason += f", and the core includes it from {through}"
            print(f"{relative}:{number}: {reason}")
            found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
