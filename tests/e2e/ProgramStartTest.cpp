// The real program, started as its own process: its first start stores the options' defaults,
// and its command line answers before any window.
#include "tests/e2e/VirtualDisplay.h"
#include "tests/e2e/WithoutDisplay.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The store's text once it holds every option, or what it held when time ran out.
std::string WaitForStore(const std::string& path, QProcess& program)
{
    std::string text;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (testsupport::PathExists(path)) {
            text = testsupport::ReadFile(path);
            if (text.find("\"edServer_Text\"") != std::string::npos)
                return text;
        }
        if (program.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    return text;
}

// Starts the program at `path` offscreen, with settings and a Wine prefix of its own under `home`.
void StartOffscreen(QProcess& program, const testsupport::TempDir& home, const QString& path,
                    const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    environment.insert("WINEPREFIX", QString::fromStdString(home / "wine"));
    program.setProcessEnvironment(environment);
    program.start(path, arguments);
}

TEST(ProgramStart, FirstStartStoresDefaults)
{
    testsupport::TempDir home;
    QProcess program;
    StartOffscreen(program, home, GORVANE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());

    std::string store = WaitForStore(home / "config/gorvane/HKEY_CURRENT_USER.reg", program);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    program.kill();
    program.waitForFinished();

    EXPECT_EQ(store.rfind("REGEDIT4\r\n", 0), 0u) << store;
    for (const char* line : {"[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n", "\"edPegasus_Text\"=\"C:\\\\PMAIL\"\r\n",
                             "\"edEudora_Text\"=\"C:\\\\EUDORA\"\r\n", "\"cbNotify_Checked\"=\"False\"\r\n",
                             "\"btnEdit_Enabled\"=\"False\"\r\n", "\"MinMaxPos\"=\"-1,-1,-1,-1\"\r\n"})
        EXPECT_NE(store.find(line), std::string::npos) << line;
}

// Folders are named in the desktop's language: the Turkish "Downloads" has a letter that no
// code page of the old formats holds, and the program finds its notice file there all the same.
// Only a program that found it goes on to store the options; one that did not would wait on
// its box instead.
TEST(ProgramStart, StartedFromAFolderNamedInAnyScriptFindsItsNoticeFile)
{
    namespace fs = std::filesystem;
    testsupport::TempDir home;
    const fs::path folder = fs::path(home / "İndirilenler") / "gorvane";
    fs::create_directories(folder);
    const fs::path built(GORVANE_PROGRAM);
    fs::copy_file(built, folder / "gorvane");
    fs::copy_file(built.parent_path() / "gorvane.dat", folder / "gorvane.dat");

    QProcess program;
    StartOffscreen(program, home, QString::fromStdString((folder / "gorvane").string()), {});
    ASSERT_TRUE(program.waitForStarted());

    std::string store = WaitForStore(home / "config/gorvane/HKEY_CURRENT_USER.reg", program);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    program.kill();
    program.waitForFinished();
    EXPECT_NE(store.find("\"edPegasus_Text\"=\"C:\\\\PMAIL\"\r\n"), std::string::npos) << store;
}

// With no notice text beside it, in the user's settings or installed, the program says so in a
// box and ends without its window; the start failed, and the status says so once the box is
// answered. A display of the test's own, since only a window can be answered.
TEST(ProgramStart, NoNoticeTextEndsTheStartAsAFailure)
{
    namespace fs = std::filesystem;
    testsupport::TempDir home;
    fs::create_directories(home / "bin");
    fs::copy_file(GORVANE_PROGRAM, home / "bin/gorvane");
    e2e::VirtualDisplay display;
    if (const std::string failed = display.Start(); !failed.empty())
        GTEST_SKIP() << failed;
    QProcessEnvironment environment = display.Environment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
    environment.insert("HOME", QString::fromStdString(home / "home"));
    environment.insert("WINEPREFIX", QString::fromStdString(home / "wine"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(home / "bin/gorvane"), {});
    ASSERT_TRUE(program.waitForStarted());

    const std::string box = display.WaitForWindow("Information");
    ASSERT_FALSE(box.empty()) << "no box told of the missing notice text";
    EXPECT_TRUE(display.Type(box, "", {"Return"}));
    ASSERT_TRUE(program.waitForFinished(30000)) << "the program went on after the box";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(testsupport::PathExists(home / "config/gorvane/HKEY_CURRENT_USER.reg")) << "the options were stored";
}

using Finished = e2e::Ran;

Finished RunWithoutDisplay(const QStringList& arguments, const testsupport::TempDir& home)
{
    return e2e::RunWithoutDisplay(GORVANE_PROGRAM, arguments, home, 30000);
}

TEST(ProgramStart, HelpAndVersionPrintAndEndWithoutAWindow)
{
    testsupport::TempDir home;
    const Finished version = RunWithoutDisplay({"--version"}, home);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "Gorvane v1.0\n");
    EXPECT_EQ(version.err, "");

    for (const char* option : {"--help", "-h"}) {
        const Finished help = RunWithoutDisplay({option}, home);
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.out.rfind("Usage: gorvane [--help | --version]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("  --version  print the version and exit\n"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "") << option;
    }
    EXPECT_FALSE(testsupport::PathExists(home / "config")) << "the settings were touched";
}

// Refused once Qt has taken its own options, before the main window is made: the settings are
// never read or written.
TEST(ProgramStart, AnythingElseIsRefusedWithTheUsage)
{
    struct Row {
        QStringList arguments;
        std::string firstLine;
    };
    const Row rows[] = {
        {{"--bogus"}, "gorvane: unknown option --bogus\n"},
        {{"-x"}, "gorvane: unknown option -x\n"},
        {{"notes.txt"}, "gorvane: unexpected argument notes.txt\n"},
        {{"-style", "Fusion", "--bogus"}, "gorvane: unknown option --bogus\n"},
    };
    for (const Row& row : rows) {
        testsupport::TempDir home;
        QProcess program;
        StartOffscreen(program, home, GORVANE_PROGRAM, row.arguments);
        ASSERT_TRUE(program.waitForFinished(30000)) << row.firstLine;
        const std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitCode(), 2) << row.firstLine;
        EXPECT_NE(err.find(row.firstLine + "\nUsage: gorvane [--help | --version]\n"), std::string::npos) << err;
        EXPECT_EQ(program.readAllStandardOutput().toStdString(), "") << row.firstLine;
        EXPECT_FALSE(testsupport::PathExists(home / "config")) << row.firstLine;
    }
}

// Qt's own options are Qt's: the program starts with them as without.
TEST(ProgramStart, QtOptionsAreTakenByQt)
{
    testsupport::TempDir home;
    QProcess program;
    StartOffscreen(program, home, GORVANE_PROGRAM, {"-style", "Fusion", "-reverse"});
    ASSERT_TRUE(program.waitForStarted());
    const std::string store = WaitForStore(home / "config/gorvane/HKEY_CURRENT_USER.reg", program);
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished();
    EXPECT_NE(store.find("\"edServer_Text\""), std::string::npos) << store;
}

// Without a display a refused command line still says why, before the application would
// have connected to one.
TEST(ProgramStart, WithoutADisplayARefusedCommandLineGetsTheUsage)
{
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"-style", "Fusion", "notes.txt"},
                                         QStringList{"-platform"}}) {
        testsupport::TempDir home;
        const Finished run = RunWithoutDisplay(arguments, home);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(run.err.find("\n\nUsage: gorvane [--help | --version]\n       gorvane ban ADDRESS [--client NAME] "
                               "[--force]\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(testsupport::PathExists(home / "config"));
    }
}

// `gorvane ban` writes the rule of the stored options' folder, byte for byte, without a display;
// what it can't ban it refuses with the reason and writes nothing.
TEST(ProgramStart, BanWritesTheRuleWithoutADisplay)
{
    testsupport::TempDir home;
    const std::string eudora = home / "wine/drive_c/EUDORA/filters.pce";
    std::filesystem::create_directories(home / "wine/drive_c/EUDORA");
    std::filesystem::create_directories(home / "wine/dosdevices");
    std::filesystem::create_symlink("../drive_c", home / "wine/dosdevices/c:");
    testsupport::WriteFile(eudora, "");
    const auto rule = [](const std::string& text) {
        return "rule From:Ban on " + text + "\r\ntransfer Trash.mbx\r\nincoming\r\nheader From:\r\nverb contains\r\n"
               "value " + text + "\r\nconjunction ignore\r\nheader \r\nverb contains\r\nvalue \r\n";
    };
    struct Row {
        QStringList arguments;
        int exitCode;
        std::string out;
        std::string err;
        std::string added;
    } rows[] = {
        {{"ban", " spam@bad.example\n", "--client", "eudora"}, 0, "Banned spam@bad.example in Eudora Pro v2.1.2.\n", "",
         rule("spam@bad.example")},
        {{"ban", "--client=Eudora Pro v2.1.2", "bad.example"}, 0,
         "Banned the whole domain bad.example in Eudora Pro v2.1.2.\n", "", rule("@bad.example")},
        {{"ban", "a", "--client", "EUDORA"}, 1, "",
         "gorvane ban: \"a\" is neither an address nor a domain: a rule for it would delete every mail whose sender "
         "contains \"a\". Give --force to write it anyway.\n",
         ""},
        {{"ban", "--force", "a", "--client", "eudora"}, 0,
         "Banned every sender whose address contains \"a\" in Eudora Pro v2.1.2.\n", "", rule("a")},
        {{"ban", "--force", "a\nb@x.org", "--client", "eudora"}, 1, "",
         "gorvane ban: The address holds a line break, a tab or another control character (U+000A), so no rule was "
         "written.\n",
         ""},
        {{"ban", "--force", "x\" action=\"Delete", "--client", "eudora"}, 1, "",
         "gorvane ban: The address holds a double quote, which would end the rule's text, so no rule was written.\n", ""},
        {{"ban", "--force", "a@b) OR (subject,contains,e", "--client", "netscape"}, 1, "",
         "gorvane ban: A Netscape rule can't hold the character \")\" (U+0029) in its address: Netscape would read what "
         "follows as a condition of its own, so no rule was written.\n",
         ""},
    };
    std::string expected;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const Finished run = RunWithoutDisplay(row.arguments, home);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        expected += row.added;
        EXPECT_EQ(testsupport::ReadFile(eudora), expected);
    }
    // A command line it can't take gets the usage.
    for (const QStringList& arguments : {QStringList{"ban"}, QStringList{"ban", "x@y.org", "--client", "outlook"},
                                         QStringList{"ban", "x@y.org", "--notify"}}) {
        const Finished run = RunWithoutDisplay(arguments, home);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(run.err.find("\n\nUsage: gorvane [--help | --version]\n"), std::string::npos) << run.err;
    }
    EXPECT_EQ(RunWithoutDisplay({"ban", "x@y.org", "--client", "outlook"}, home).err.rfind(
                  "gorvane ban: no mail client is named outlook; give one of pegasus, eudora, netscape, thunderbird, "
                  "sieve\n", 0),
              0u);
    EXPECT_EQ(testsupport::ReadFile(eudora), expected);
    // The settings are read, never written.
    EXPECT_FALSE(testsupport::PathExists(home / "config"));
}

// `gorvane bans` lists what `gorvane ban` wrote, and `gorvane unban` takes it out again, leaving
// each client's file as it was before, the user's own rules around the bans untouched.
TEST(ProgramStart, BansAreListedAndTakenBackWithoutADisplay)
{
    testsupport::TempDir home;
    std::filesystem::create_directories(home / "wine/dosdevices");
    std::filesystem::create_symlink("../drive_c", home / "wine/dosdevices/c:");
    const std::string account = home / "home/.thunderbird/x.default/ImapMail/127.0.0.1";
    std::filesystem::create_directories(account);
    testsupport::WriteFile(home / "config/gorvane/HKEY_CURRENT_USER.reg",
                           "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n\"edThunderbird_Text\"=\"" +
                               account + "\"\r\n");
    const struct {
        const char* client;
        std::string file;
        std::string before; // the user's own rules, one of them naming the address
    } rows[] = {
        {"pegasus", home / "wine/drive_c/PMAIL/mail/Winrules.pmq", std::string(96, '\x07')},
        {"eudora", home / "wine/drive_c/EUDORA/filters.pce",
         "rule Mine\r\nheader From:\r\nverb contains\r\nvalue spam@bad.example\r\n"},
        {"netscape", home / "wine/drive_c/Program Files/Netscape/Users/MyAccount/Mail/rules.dat",
         "version=\"6\"\r\nname=\"Mine\"\r\ncondition=\"(from,contains,spam@bad.example)\"\r\n"},
        {"thunderbird", account + "/msgFilterRules.dat",
         "version=\"9\"\nlogging=\"no\"\nname=\"Mine\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Delete\"\n"
         "condition=\"AND (from,contains,spam@bad.example)\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.client);
        std::filesystem::create_directories(std::filesystem::path(row.file).parent_path());
        testsupport::WriteFile(row.file, row.before);
        const QString client = QString::fromLatin1(row.client);
        const auto run = [&](QStringList arguments) {
            arguments << "--client" << client;
            return RunWithoutDisplay(arguments, home);
        };
        EXPECT_EQ(run({"bans"}).out, "");
        ASSERT_EQ(run({"ban", "spam@bad.example"}).exitCode, 0);
        const std::string oneBan = testsupport::ReadFile(row.file);
        ASSERT_EQ(run({"ban", "@worse.example"}).exitCode, 0);
        const std::string twoBans = testsupport::ReadFile(row.file);

        // What holds already is left as it is, and said so.
        const Finished again = run({"ban", " spam@bad.example "});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_NE(again.out.find("spam@bad.example is banned already: "), std::string::npos) << again.out;
        EXPECT_EQ(testsupport::ReadFile(row.file), twoBans);

        const Finished listed = run({"bans"});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        EXPECT_EQ(listed.out, "spam@bad.example\n@worse.example\n");
        EXPECT_EQ(listed.err, "");

        const Finished missing = run({"unban", "friend@good.example"});
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_EQ(missing.out, "");
        EXPECT_NE(missing.err.find("gorvane unban: friend@good.example is not banned in "), std::string::npos)
            << missing.err;
        EXPECT_EQ(testsupport::ReadFile(row.file), twoBans);

        const Finished unbanned = run({"unban", "worse.example"});
        EXPECT_EQ(unbanned.exitCode, 0) << unbanned.err;
        EXPECT_EQ(unbanned.out.rfind("Took the ban on @worse.example out of ", 0), 0u) << unbanned.out;
        EXPECT_EQ(testsupport::ReadFile(row.file), oneBan);
        ASSERT_EQ(run({"unban", "spam@bad.example"}).exitCode, 0);
        EXPECT_EQ(testsupport::ReadFile(row.file), row.before);
        EXPECT_EQ(run({"bans"}).out, "");
    }
    // A text that no rule can hold is refused before any file is read.
    const Finished refused = RunWithoutDisplay({"unban", "a\"b@x.org", "--client", "eudora"}, home);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "gorvane unban: The address holds a double quote, which would end the rule's text, so no "
                           "rule was written.\n");
    for (const QStringList& arguments : {QStringList{"bans", "x@y.org"}, QStringList{"unban"},
                                         QStringList{"bans", "--force"}}) {
        const Finished run = RunWithoutDisplay(arguments, home);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(run.err.find("\n\nUsage: gorvane [--help | --version]\n"), std::string::npos) << run.err;
    }
}

} // namespace

