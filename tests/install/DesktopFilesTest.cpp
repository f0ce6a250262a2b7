// The desktop's files, judged by the desktop's own validators, offline.
#include "tests/install/ProcessRun.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

using installtest::Finished;
using installtest::RunToEnd;

const QString kData = GORVANE_SOURCE_DIR "/data/";

TEST(DesktopFiles, LauncherIsValid)
{
    const Finished validated = RunToEnd("desktop-file-validate", {kData + "org.example.vorlak.Gorvane.desktop"});
    EXPECT_EQ(validated.exitCode, 0);
    EXPECT_EQ(validated.out + validated.err, "");
}

TEST(DesktopFiles, AppStreamDescriptionIsValid)
{
    const Finished validated =
        RunToEnd("appstreamcli", {"validate", "--no-net", "--explain", kData + "org.example.vorlak.Gorvane.metainfo.xml"});
    EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
}

// What software centres show beside the description: the picture at the size it really has (a
// desktop with the main window and Options, not a thumbnail), where to report a fault and find
// help, and a content rating that says there is none of what it rates.
TEST(DesktopFiles, AppStreamDescriptionNamesItsPictureLinksAndRating)
{
    QFile file(kData + "org.example.vorlak.Gorvane.metainfo.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSize declared;
    QString picture;
    QStringList urls;
    QStringList ratings;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"image") {
            declared = QSize(attributes.value("width").toInt(), attributes.value("height").toInt());
            picture = xml.readElementText().section('/', -1);
        } else if (xml.name() == u"url") {
            urls << attributes.value("type").toString();
        } else if (xml.name() == u"content_attribute") {
            ratings << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QImage shown(GORVANE_SOURCE_DIR "/docs/" + picture);
    ASSERT_FALSE(shown.isNull()) << picture.toStdString();
    EXPECT_EQ(shown.size(), declared);
    EXPECT_GE(shown.width(), 620);
    EXPECT_GE(shown.height(), 350);
    EXPECT_EQ(urls, QStringList({"homepage", "bugtracker", "help"}));
    EXPECT_GE(ratings.size(), 20);
    EXPECT_EQ(ratings.filter("none").size(), ratings.size());
}

TEST(DesktopFiles, LauncherTellsWhetherTheProgramIsThereAndWhenItHasStarted)
{
    QFile file(kData + "org.example.vorlak.Gorvane.desktop");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    EXPECT_TRUE(lines.contains("TryExec=gorvane"));
    EXPECT_TRUE(lines.contains("StartupNotify=true"));
}

// As lintian reads them: every warning of the formatter is a fault of the page.
TEST(DesktopFiles, ManualPagesFormatWithoutWarnings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    environment.insert("MANWIDTH", "80");
    for (const char* page : {"gorvane.1", "mailsend.1"}) {
        const Finished formatted =
            RunToEnd("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", GORVANE_SOURCE_DIR "/docs/man/" + QString(page)},
                environment);
        EXPECT_EQ(formatted.exitCode, 0) << page;
        EXPECT_EQ(formatted.err, "") << page;
        EXPECT_FALSE(formatted.out.empty()) << page;
    }
}

} // namespace
