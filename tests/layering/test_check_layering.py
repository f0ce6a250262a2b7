#!/usr/bin/env python3
"""The layering check finds each kind of crossing in a small tree, and passes a clean one."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layering.py")


def run_on(files: dict) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


class LayeringCheck(unittest.TestCase):
    def test_crossings_are_found(self):
        rows = [
            ("mail/Inetmail/Thing.h", "#include <QObject>\n", "the core includes Qt (QObject)"),
            ("net/velasock/Thing.cpp", "#include <QtCore/qglobal.h>\n", "the core includes Qt"),
            ("mime/Thing.cpp", "  #  include <unistd.h>\n", "the core includes POSIX (unistd.h)"),
            ("platform/files/File.cpp", "#include <sys/stat.h>\n", "the core includes POSIX"),
            ("platform/messages/Queue.cpp", "#include <Windows.h>\n", "the core includes Windows"),
            ("tools/mailsend/main.cpp", '#include "app/Captions.h"\n', "app/Captions.h is the program's"),
            ("platform/ui/Box.cpp", '#include "app/MainWindow.h"\n', "app/MainWindow.h is the program's"),
            ("bench/Sink.h", '#include "tests/support/Loopback.h"\n', "production code includes the tests'"),
            ("app/Main.cpp", '#include "tests/support/TempDir.h"\n', "production code includes the tests'"),
        ]
        for name, text, reason in rows:
            with self.subTest(name=name):
                result = run_on({name: text})
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{name}:1: {reason}", result.stdout)

    def test_allowed_includes_pass(self):
        result = run_on({
            "platform/files/posix/FileSystem.cpp": "#include <fcntl.h>\n#include <sys/stat.h>\n",
            "platform/messages/win32/Queue.cpp": "#include <windows.h>\n",
            "platform/messages/posix/QtDriver.cpp": "#include <QSocketNotifier>\n",
            "platform/ui/Dialog.cpp": "#include <QDialog>\n#include <unistd.h>\n",
            "platform/winsock/System.cpp": "#include <sys/socket.h>\n",
            "mail/Inetmail/SendMail.cpp": '#include "net/velasock/VelaSocket.h"\n#include <string>\n#include <cerrno>\n',
            "bench/RuleBench.cpp": '#include "app/rules/BanAddress.h"\n',
            "app/MainWindow.cpp": "#include <QWidget>\n",
            "tests/mail/SendTest.cpp": "#include <QObject>\n#include <unistd.h>\n",
        })
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()
