// The Debian package as a user gets it: built by cpack from this build folder, unpacked into a
// temporary root, and started from there while the build and source folders are out of reach.
#include "tests/install/ProcessRun.h"
#include "tests/install/RunPath.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using installtest::Finished;
using installtest::OutOfReachOfTheBuild;
using installtest::RunToEnd;
using testsupport::PathExists;
using testsupport::ReadFile;

const std::string kPrivateLibraries = "usr/lib/x86_64-linux-gnu/gorvane";

// A peer on 127.0.0.1 that greets whatever connects in plain text, as no TLS server does, and
// reads until the other side closes.
class PlainTextPeer {
public:
    PlainTextPeer()
        : thread_([this] {
              const int connection = listener_.Accept();
              if (connection < 0)
                  return;
              testsupport::WriteAll(connection, "220 plain text here\r\n");
              testsupport::ReadToEnd(connection);
              testsupport::CloseDescriptor(connection);
          })
    {
    }
    ~PlainTextPeer() { thread_.join(); }
    PlainTextPeer(const PlainTextPeer&) = delete;
    PlainTextPeer& operator=(const PlainTextPeer&) = delete;
    QString Port() const { return QString::number(listener_.Port()); }

private:
    testsupport::LoopbackListener listener_;
    std::thread thread_;
};

class InstalledPackageTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        work_ = std::make_unique<testsupport::TempDir>();
        const Finished cpack = RunToEnd("cpack", {"-G", "DEB", "-B", QString::fromStdString(*work_ / "out"), "--config",
                                             GORVANE_BUILD_DIR "/CPackConfig.cmake"});
        ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
        for (const auto& entry : std::filesystem::directory_iterator(*work_ / "out"))
            if (entry.path().extension() == ".deb")
                package_ = entry.path().string();
        ASSERT_FALSE(package_.empty()) << cpack.out;
        const Finished unpack = RunToEnd("dpkg-deb", {"-x", QString::fromStdString(package_), QString::fromStdString(Root())});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    }

    static void TearDownTestSuite() { work_.reset(); }

    void SetUp() override
    {
        if (package_.empty())
            GTEST_SKIP() << "no package was built";
    }

    static std::string Root() { return *work_ / "root"; }
    static QString Installed(const std::string& path) { return QString::fromStdString(Root() + "/" + path); }

    // The environment of a run out of reach of the build: a settings folder of its own, and no
    // sanitizer options that name files in the hidden folders.
    static QProcessEnvironment Environment(const testsupport::TempDir& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home / "config"));
        environment.insert("WINEPREFIX", QString::fromStdString(home / "wine"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("LSAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        return environment;
    }

    static inline std::unique_ptr<testsupport::TempDir> work_;
    static inline std::string package_;
};

TEST_F(InstalledPackageTest, HoldsTheInstalledLayout)
{
    for (const std::string& path : std::vector<std::string>{"usr/bin/gorvane", "usr/bin/mailsend", kPrivateLibraries + "/libwsock32.so",
          kPrivateLibraries + "/libgorvane_tls.so", kPrivateLibraries + "/libgorvane_keyring.so",
          kPrivateLibraries + "/libplatform_messages.so", "usr/share/gorvane/gorvane.dat",
          "usr/share/applications/org.example.vorlak.Gorvane.desktop",
          "usr/share/metainfo/org.example.vorlak.Gorvane.metainfo.xml",
          "usr/share/icons/hicolor/scalable/apps/gorvane.svg", "usr/share/man/man1/gorvane.1.gz",
          "usr/share/man/man1/mailsend.1.gz", "usr/share/doc/gorvane/copyright", "usr/share/doc/gorvane/changelog.gz"})
        EXPECT_TRUE(PathExists(Root() + "/" + path)) << path;
    for (int size : {32, 256}) {
        const QImage icon(Installed("usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                    "/apps/gorvane.png"));
        EXPECT_EQ(icon.size(), QSize(size, size));
    }
    EXPECT_EQ(ReadFile(Root() + "/usr/share/gorvane/gorvane.dat"), ReadFile(GORVANE_SOURCE_DIR "/app/gorvane.dat"));
}

// The installed copies find the project's libraries from where they lie, and nowhere else.
TEST_F(InstalledPackageTest, FindsItsLibrariesFromItsOwnFolderOnly)
{
    struct Expected {
        std::string file;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> fromBin = {"$ORIGIN/../lib/x86_64-linux-gnu/gorvane"};
    const std::vector<std::string> beside = {"$ORIGIN"};
    for (const Expected& expected : std::vector<Expected>{{"usr/bin/gorvane", fromBin}, {"usr/bin/mailsend", fromBin},
             {kPrivateLibraries + "/libwsock32.so", beside}, {kPrivateLibraries + "/libgorvane_tls.so", beside},
             {kPrivateLibraries + "/libgorvane_keyring.so", beside},
             {kPrivateLibraries + "/libplatform_messages.so", beside}}) {
        const installtest::RunPath path = installtest::RunPathOf(Root() + "/" + expected.file);
        EXPECT_TRUE(path.found) << expected.file;
        EXPECT_EQ(path.entries, expected.entries) << expected.file;
    }
}

TEST_F(InstalledPackageTest, DependsOnTheLibrariesItLinksAndOnNoneOfItsOwn)
{
    const Finished depends = RunToEnd("dpkg-deb", {"--field", QString::fromStdString(package_), "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err;
    for (const char* package : {"libqt6widgets6", "libqt6core6", "libc6", "qt6-qpa-plugins", "xdg-utils"})
        EXPECT_NE(depends.out.find(package), std::string::npos) << package << " in " << depends.out;
    EXPECT_EQ(depends.out.find("gorvane"), std::string::npos) << depends.out;
}

TEST_F(InstalledPackageTest, AppStreamFindsTheLauncherAndTheIconsOfTheInstalledTree)
{
    const Finished validated = RunToEnd("appstreamcli", {"validate-tree", "--no-net", QString::fromStdString(Root())});
    EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
}

TEST_F(InstalledPackageTest, VersionAnswersWithTheBuildOutOfReach)
{
    testsupport::TempDir home;
    const Finished version =
        RunToEnd("unshare", OutOfReachOfTheBuild(Installed("usr/bin/gorvane"), {"--version"}), Environment(home));
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "Gorvane v1.0\n");
}

// The first start makes the user's copy of the notice text from the installed default, and goes
// on to load and store the options: it did not refuse to start.
TEST_F(InstalledPackageTest, StartsAndMakesTheUsersNoticeTextWithTheBuildOutOfReach)
{
    testsupport::TempDir home;
    QProcess program;
    program.setProcessEnvironment(Environment(home));
    program.start("unshare", OutOfReachOfTheBuild(Installed("usr/bin/gorvane"), {}));
    ASSERT_TRUE(program.waitForStarted());
    const std::string store = home / "config/gorvane/HKEY_CURRENT_USER.reg";
    const QDeadlineTimer deadline(60000);
    while (!(PathExists(store) && ReadFile(store).find("\"edServer_Text\"") != std::string::npos) &&
           program.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(50);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    ASSERT_TRUE(running) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(PathExists(store));
    ASSERT_TRUE(PathExists(home / "config/gorvane/gorvane.dat"));
    EXPECT_EQ(ReadFile(home / "config/gorvane/gorvane.dat"), ReadFile(Root() + "/usr/share/gorvane/gorvane.dat"));
}

// mailsend loads the sockets library by name, as the program does for a notice: from the
// private folder. A library that can't be loaded would end the send with Error_WinsockInit.
TEST_F(InstalledPackageTest, MailsendLoadsTheInstalledSocketsLibrary)
{
    testsupport::RefusingPort refusing;
    const QString port = QString::number(refusing.Port());

    testsupport::TempDir home;
    const Finished sent = RunToEnd("unshare",
                              OutOfReachOfTheBuild(Installed("usr/bin/mailsend"),
                                                   {"--server", "127.0.0.1", "--port", port, "--to", "a@example.org",
                                                    "--quiet"}),
                              Environment(home));
    EXPECT_EQ(sent.exitCode, 69) << sent.err;
    EXPECT_EQ(sent.out, "error 12 Error_ConnectionRefused Connection Refused\ndone\n") << sent.err;
}

// The TLS library is loaded from the private folder when a connection asks for TLS, and only
// then: a plain send maps no OpenSSL. The peer is no TLS server, so OpenSSL's own words end the
// send, which only a loaded library can give.
TEST_F(InstalledPackageTest, MailsendLoadsTheInstalledTlsLibraryOnlyForTls)
{
    testsupport::TempDir home;
    QProcessEnvironment environment = Environment(home);
    environment.insert("LD_DEBUG", "libs");
    const std::string library = Root() + "/" + kPrivateLibraries + "/libgorvane_tls.so";

    testsupport::RefusingPort refusing;
    const Finished plain = RunToEnd("unshare",
                               OutOfReachOfTheBuild(Installed("usr/bin/mailsend"),
                                                    {"--server", "127.0.0.1", "--port", QString::number(refusing.Port()),
                                                     "--to", "a@example.org", "--quiet"}),
                               environment);
    EXPECT_EQ(plain.out, "error 12 Error_ConnectionRefused Connection Refused\ndone\n") << plain.err;
    EXPECT_EQ(plain.err.find("libgorvane_tls.so"), std::string::npos);
    EXPECT_EQ(plain.err.find("libssl.so"), std::string::npos);
    EXPECT_EQ(plain.err.find("libcrypto.so"), std::string::npos);

    PlainTextPeer peer;
    const Finished tls = RunToEnd("unshare",
                             OutOfReachOfTheBuild(Installed("usr/bin/mailsend"),
                                                  {"--server", "127.0.0.1", "--port", peer.Port(), "--to",
                                                   "a@example.org", "--security", "tls", "--quiet"}),
                             environment);
    EXPECT_EQ(tls.exitCode, 76) << tls.err;
    EXPECT_TRUE(tls.out.starts_with("error 21 Error_TlsFailed TLS failed: the TLS handshake failed: ")) << tls.out;
    EXPECT_NE(tls.err.find("calling init: " + library), std::string::npos) << tls.err;
    EXPECT_NE(tls.err.find("libssl.so"), std::string::npos);
}

// The libraries loaded only when needed find everything they link with the build out of reach.
TEST_F(InstalledPackageTest, TheLibrariesLoadedWhenNeededFindWhatTheyLink)
{
    testsupport::TempDir home;
    for (const std::string library : {"libgorvane_tls.so", "libgorvane_keyring.so"}) {
        const Finished listed =
            RunToEnd("unshare", OutOfReachOfTheBuild("ldd", {Installed(kPrivateLibraries + "/" + library)}), Environment(home));
        EXPECT_EQ(listed.exitCode, 0) << library << ": " << listed.out << listed.err;
        EXPECT_EQ(listed.out.find("not found"), std::string::npos) << library << ": " << listed.out;
        EXPECT_NE(listed.out.find(library == "libgorvane_tls.so" ? "libssl.so" : "libqt6keychain.so"), std::string::npos)
            << library << ": " << listed.out;
    }
}

// Without its TLS library an installation still sends in plain text, and a TLS send ends as
// any failure of TLS does, naming the library and the loader's reason.
TEST_F(InstalledPackageTest, MailsendWithoutTheTlsLibraryFailsTheTlsSendWithTheReason)
{
    testsupport::TempDir copy;
    const std::string root = copy / "root";
    std::filesystem::copy(Root(), root, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    ASSERT_TRUE(std::filesystem::remove(root + "/" + kPrivateLibraries + "/libgorvane_tls.so"));

    testsupport::TempDir home;
    PlainTextPeer peer;
    const Finished tls = RunToEnd("unshare",
                             OutOfReachOfTheBuild(QString::fromStdString(root + "/usr/bin/mailsend"),
                                                  {"--server", "127.0.0.1", "--port", peer.Port(), "--to",
                                                   "a@example.org", "--security", "tls", "--quiet"}),
                             Environment(home));
    EXPECT_EQ(tls.exitCode, 76) << tls.err;
    EXPECT_TRUE(tls.out.starts_with("error 21 Error_TlsFailed TLS failed: cannot load libgorvane_tls.so: ")) << tls.out;
    EXPECT_NE(tls.out.find(kPrivateLibraries + "/libgorvane_tls.so: cannot open shared object file"), std::string::npos)
        << tls.out;
    EXPECT_TRUE(tls.out.ends_with("\ndone\n")) << tls.out;
}

// Lintian judges the package as Debian's archive would; a sanitizer's build is no package to ship.
TEST_F(InstalledPackageTest, LintianFindsNoErrorOrWarning)
{
    if (GORVANE_SANITIZED)
        GTEST_SKIP() << "a sanitizer's build is not judged by lintian";
    const Finished lintian = RunToEnd("lintian", {"--fail-on", "error,warning", QString::fromStdString(package_)},
                                 QProcessEnvironment::systemEnvironment(), 300);
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out << lintian.err;
}

} // namespace
