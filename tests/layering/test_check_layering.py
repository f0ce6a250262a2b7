#!/usr/bin/env python3
"""The layering check finds each kind of crossing in a small tree, and passes a clean one."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layering.py")
BUILD_CHECK = pathlib.Path(__file__).with_name("check_core_build.py")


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

    def test_crossings_hidden_from_a_plain_look_are_found(self):
        rows = [
            # The whole module's header, which names no class.
            ({"mail/Inetmail/Thing.cpp": "#include <QtCore>\n"}, "mail/Inetmail/Thing.cpp:1: the core includes Qt (QtCore)"),
            ({"platform/translation/Translate.cpp": "#include <QCoreApplication>\n"},
             "platform/translation/Translate.cpp:1: the core includes Qt"),
            ({"mime/Thing.h": "#include_next <sys/types.h>\n"}, "mime/Thing.h:1: the core includes POSIX (sys/types.h)"),
            ({"mime/Thing.cpp": "#define SYSTEM_TYPES <sys/types.h>\n#include SYSTEM_TYPES\n"},
             "mime/Thing.cpp:2: the core includes a header through the macro SYSTEM_TYPES"),
            # A header of the windows' that the core includes brings QString with it.
            ({"mail/Inetmail/Names.cpp": '#include "mail/Inetmail/Names.h"\n',
              "mail/Inetmail/Names.h": '#include "platform/ui/Strings.h"\n',
              "platform/ui/Strings.h": "#include <cstddef>\n#include <QString>\n"},
             "platform/ui/Strings.h:2: the core includes Qt (QString) outside a backend folder, "
             "and the core includes it from mail/Inetmail/Names.h"),
        ]
        for files, reported in rows:
            with self.subTest(reported=reported):
                result = run_on(files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(reported, result.stdout)

    def test_allowed_includes_pass(self):
        result = run_on({
            "platform/files/posix/FileSystem.cpp": "#include <fcntl.h>\n#include <sys/stat.h>\n",
            "platform/messages/win32/Queue.cpp": "#include <windows.h>\n",
            "platform/messages/posix/QtDriver.cpp": "#include <QSocketNotifier>\n",
            "platform/ui/Dialog.cpp": "#include <QDialog>\n#include <unistd.h>\n",
            # A header of the windows' that only the windows include.
            "platform/ui/Strings.h": "#include <QString>\n",
            "app/Names.cpp": '#include "platform/ui/Strings.h"\n',
            # The core reaches a backend's header only from its own backend files.
            "platform/files/posix/Descriptor.h": "#include <unistd.h>\n",
            "platform/files/posix/File.cpp": '#include "platform/files/posix/Descriptor.h"\n',
            "platform/files/File.h": "#include <cstdint> // sys/types.h is not needed\n",
            "platform/winsock/System.cpp": "#include <sys/socket.h>\n",
            "mail/Inetmail/SendMail.cpp": '#include "net/velasock/VelaSocket.h"\n#include <string>\n#include <cerrno>\n',
            "bench/RuleBench.cpp": '#include "app/rules/BanAddress.h"\n',
            "app/MainWindow.cpp": "#include <QWidget>\n",
            "tests/mail/SendTest.cpp": "#include <QObject>\n#include <unistd.h>\n",
        })
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")


def run_build_check(commands: list) -> subprocess.CompletedProcess:
    """commands: (file below the root, its compiler's command line)."""
    with tempfile.TemporaryDirectory() as root:
        entries = [{"directory": f"{root}/build", "file": f"{root}/{name}", "command": command}
                   for name, command in commands]
        database = pathlib.Path(root, "compile_commands.json")
        database.write_text(json.dumps(entries))
        return subprocess.run([sys.executable, str(BUILD_CHECK), root, str(database)], capture_output=True, text=True)


class CoreBuildCheck(unittest.TestCase):
    PLAIN = "/usr/bin/c++ -I/src -O2 -std=c++20 -c"
    WITH_QT = "/usr/bin/c++ -DQT_CORE_LIB -I/src -isystem /usr/include/x86_64-linux-gnu/qt6 -c"

    def test_a_core_file_with_qt_in_reach_fails(self):
        rows = [
            ("mail/Inetmail/SendMail.cpp", self.WITH_QT, "-DQT_CORE_LIB"),
            ("platform/messages/posix/PlainLoop.cpp", "/usr/bin/c++ -isystem /opt/Qt/6.5/gcc_64/include/QtCore -c",
             "/Qt"),
            ("mime/Base64.cpp", "/usr/bin/c++ -I/usr/include/qt6 -c", "/qt6"),
        ]
        for name, command, flag in rows:
            with self.subTest(name=name):
                result = run_build_check([("app/MainWindow.cpp", self.WITH_QT), (name, command)])
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout, f"{name}: compiled with Qt within reach ({flag})\n")

    def test_qt_for_the_windows_alone_passes(self):
        result = run_build_check([("app/MainWindow.cpp", self.WITH_QT), ("platform/ui/QtEventLoop.cpp", self.WITH_QT),
                                  ("mail/Inetmail/SendMail.cpp", self.PLAIN)])
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_build_without_the_core_proves_nothing(self):
        result = run_build_check([("app/MainWindow.cpp", self.WITH_QT)])
        self.assertEqual(result.returncode, 1)
        self.assertIn("no file of the core is compiled", result.stdout)


if __name__ == "__main__":
    unittest.main()
