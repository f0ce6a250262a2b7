#include "app/NotificationFile.h"
#include "app/options/OptionsDialog.h"
#include "platform/shell/ProcessRunner.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/FolderBrowse.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/WithoutPermissionOverride.h"
#include "tests/platform/shell/FakePath.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QProxyStyle>
#include <QTest>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string_view>

namespace {

using gorvane::TfrmOptions;
using platform::shell::ProcessRequest;
using platform::shell::ProcessResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

class OptionsDialogTest : public testsupport::AppFixture {
protected:
    // Loads the dialog as the main window does at start, without showing it.
    std::unique_ptr<TfrmOptions> Loaded()
    {
        auto options = std::make_unique<TfrmOptions>();
        options->ShowOffScreen();
        return options;
    }
};

TEST_F(OptionsDialogTest, InitialValuesLayoutAndFocusOrder)
{
    TfrmOptions options;
    EXPECT_EQ(options.windowTitle(), "Options");
    EXPECT_EQ(options.size(), QSize(380, 275));
    EXPECT_EQ(options.edPegasus->text(), "C:\\PMAIL");
    EXPECT_EQ(options.edEudora->text(), "C:\\EUDORA");
    EXPECT_EQ(options.edNetscape->text(), "C:\\Program Files\\Netscape\\Users\\MyAccount");
    EXPECT_FALSE(options.cbNotify->isChecked());
    for (QWidget* box : {static_cast<QWidget*>(options.edPegasus), static_cast<QWidget*>(options.edServer),
                         static_cast<QWidget*>(options.edRAddress), static_cast<QWidget*>(options.edName)})
        EXPECT_EQ(box->width(), 251);
    EXPECT_TRUE(options.btnOk->isDefault());
    EXPECT_LT(options.btnOk->x(), options.btnCancel->x());

    options.btnOk->setObjectName("ok");
    options.btnCancel->setObjectName("cancel");
    std::vector<QString> expected = {"edPegasus", "edPegasusBrowse", "edEudora", "edEudoraBrowse",
                                     "edNetscape", "edNetscapeBrowse", "edThunderbird", "edThunderbirdBrowse",
                                     "cbNotify", "btnEdit",
                                     "edRAddress", "edServer", "edName", "ok", "cancel", "btnServer", "btnSieve"};
    // The boxes with a browse button take the focus in their edit part, and their button after it.
    std::vector<QString> named;
    for (QWidget* w = options.edPegasus->edit(); named.size() < expected.size(); w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget* owner = w->parentWidget() && w->parentWidget()->focusProxy() == w ? w->parentWidget() : w;
        named.push_back(owner->objectName());
    }
    EXPECT_EQ(named, expected);
}

TEST_F(OptionsDialogTest, NotifyCheckBoxEnablesItsControls)
{
    TfrmOptions options;
    QWidget* controls[] = {options.edServer, options.edRAddress, options.edName, options.btnEdit};
    for (bool checked : {true, false, true}) {
        options.cbNotify->setChecked(checked);
        for (QWidget* control : controls)
            EXPECT_EQ(control->isEnabled(), checked) << control->objectName().toStdString();
    }
}

TEST_F(OptionsDialogTest, StoredBooleansCompareWithoutCase)
{
    struct Case {
        const char* stored;
        bool before;
        bool after;
    } cases[] = {
        {"true", false, true}, {"TRUE", false, true}, {"False", true, false}, {"fAlSe", true, false},
        {"yes", false, false}, {"yes", true, true}, {"", true, true},
    };
    for (const Case& c : cases) {
        WriteStoredOptions(std::string("\"cbNotify_Checked\"=\"") + c.stored + "\"\r\n");
        TfrmOptions options;
        options.cbNotify->setChecked(c.before);
        options.ShowOffScreen();
        EXPECT_EQ(options.cbNotify->isChecked(), c.after) << c.stored << " " << c.before;
        EXPECT_EQ(options.edServer->isEnabled(), c.after) << c.stored;
    }
}

TEST_F(OptionsDialogTest, StoredTextsAreTrimmed)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"  D:\\\\PM \"\r\n\"edName_Text\"=\"\\t Jo \"\r\n");
    auto options = Loaded();
    EXPECT_EQ(options->edPegasus->text(), "D:\\PM");
    EXPECT_EQ(options->edEudora->text(), "C:\\EUDORA");
}

TEST_F(OptionsDialogTest, PlacementOfWrongTypeStopsLoadBeforeControls)
{
    WriteStoredOptions("\"Flags\"=dword:00000000\r\n\"edPegasus_Text\"=\"D:\\\\PM\"\r\n");
    auto options = Loaded();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Invalid data type for 'Flags'.");
    EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
    EXPECT_EQ(options->edPegasus->text(), "C:\\PMAIL");
}

// What a user stored: every control set, and the placement as a save writes it.
const char* const kUserValues[][2] = {
    {"Flags", "0"}, {"ShowCmd", "1"}, {"MinMaxPos", "-1,-1,-1,-1"}, {"NormPos", "10,20,390,267"},
    {"btnEdit_Enabled", "True"}, {"cbNotify_Checked", "True"}, {"edEudora_Text", "D:\\EU"}, {"edName_Text", "Ann"},
    {"edNetscape_Text", "D:\\NS"}, {"edPegasus_Text", "D:\\PM"}, {"edRAddress_Text", "ann@example.org"},
    {"edServer_Text", "mail.example.org"},
};

// The value lines of kUserValues, with `wrong` stored as a number instead.
std::string UserValueLines(std::string_view wrong = {})
{
    std::string lines;
    for (const auto& [name, text] : kUserValues) {
        std::string data = "\"";
        for (const char* c = text; *c; ++c)
            data += *c == '\\' ? std::string("\\\\") : std::string(1, *c);
        data += "\"";
        lines += "\"" + std::string(name) + "\"=" + (name == wrong ? std::string("dword:00000001") : data) + "\r\n";
    }
    return lines;
}

TEST_F(OptionsDialogTest, PlacementOfWrongTypeIsHealedAloneAndTheUsersValuesKept)
{
    for (const char* wrong : {"Flags", "MinMaxPos", "NormPos"}) {
        boxes_.clear();
        WriteStoredOptions(UserValueLines(wrong));
        auto options = Loaded();
        ASSERT_EQ(boxes_.boxes().size(), 1u) << wrong;
        EXPECT_EQ(boxes_.boxes()[0].text, "Invalid data type for '" + std::string(wrong) + "'.");
        EXPECT_EQ(options->edPegasus->text(), "C:\\PMAIL") << wrong;
        options->close();
        EXPECT_EQ(boxes_.boxes().size(), 1u) << wrong;

        // The wrong value is a string again; the values the load never reached are as stored,
        // not the controls' first-start values.
        bool after = false;
        for (const auto& [name, text] : kUserValues) {
            std::string stored = StoredOption(name);
            if (name == std::string_view(wrong)) {
                EXPECT_NE(stored, "<missing>") << wrong;
                after = true;
            } else if (after || std::string_view(name).find('_') != std::string_view::npos) {
                EXPECT_EQ(stored, text) << wrong << ": " << name;
            }
        }
        auto again = Loaded();
        EXPECT_EQ(boxes_.boxes().size(), 1u) << wrong;
        EXPECT_EQ(again->edPegasus->text(), "D:\\PM") << wrong;
        EXPECT_EQ(again->edName->text(), "Ann") << wrong;
        EXPECT_TRUE(again->cbNotify->isChecked()) << wrong;
    }
}

TEST_F(OptionsDialogTest, SettingsThatCannotBeStoredSayWhyAtEveryClose)
{
    const struct {
        const char* label;
        std::function<void(const std::string& config)> make;
    } rows[] = {
        {"a file where the settings folder should be", [](const std::string& config) { WriteFile(config, "in the way"); }},
        {"a read-only settings folder without a file",
         [](const std::string& config) {
             std::filesystem::create_directories(config + "/gorvane");
             std::filesystem::permissions(config + "/gorvane", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         }},
    };
    for (const auto& row : rows) {
        boxes_.clear();
        std::filesystem::remove_all(folder_ / "config");
        row.make(folder_ / "config");
        testsupport::WithoutPermissionOverride asAUser;
        auto options = Loaded();
        EXPECT_TRUE(boxes_.boxes().empty()) << row.label;
        options->edName->setText("Ann");
        options->close();
        options->ShowOffScreen();
        options->close();
        ASSERT_EQ(boxes_.boxes().size(), 2u) << row.label;
        for (const auto& box : boxes_.boxes()) {
            EXPECT_EQ(box.text, "Failed to create key Vorlak\\Mobrey.") << row.label;
        }
        EXPECT_FALSE(testsupport::PathExists(StoreFile())) << row.label;
    }
    std::filesystem::permissions(folder_ / "config/gorvane", std::filesystem::perms::owner_all);
}

// Kept copies of the settings file, as the store names them.
std::vector<std::string> KeptCopies(const std::string& folder)
{
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("HKEY_CURRENT_USER.reg.damaged-"))
            kept.push_back(entry.path().string());
    }
    return kept;
}

TEST_F(OptionsDialogTest, HandEditedFiles)
{
    const std::string header = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n";
    std::string padding;
    while (padding.size() <= 1024 * 1024)
        padding += "; a comment line to make the file larger than any settings file\r\n";
    const struct {
        const char* label;
        std::string file;
        const char* name;   // edName as loaded
        const char* server; // edServer as loaded
        bool keptAside;
    } rows[] = {
        {"a UTF-8 byte-order mark and UTF-8 text",
         "\xEF\xBB\xBF" + header + "\"edName_Text\"=\"J\xC3\xBCrgen\"\r\n\"edServer_Text\"=\"mail.example.org\"\r\n",
         "J\xC3\xBCrgen", "mail.example.org", false},
        {"a line with a missing closing quote",
         header + "\"edName_Text\"=\"Ann\"\r\n\"edServer_Text\"=\"mail.example.org\r\n\"edPegasus_Text\"=\"D:\\\\PM\"\r\n", "Ann",
         "", true},
        {"a file larger than 1 MB", header + "\"edName_Text\"=\"Ann\"\r\n" + padding, "", "", true},
    };
    for (const auto& row : rows) {
        boxes_.clear();
        std::filesystem::remove_all(folder_ / "config");
        WriteFile(StoreFile(), row.file);
        auto options = Loaded();
        EXPECT_EQ(options->edName->text().toStdString(), row.name) << row.label;
        EXPECT_EQ(options->edServer->text().toStdString(), row.server) << row.label;
        options->close();

        auto kept = KeptCopies(folder_ / "config/gorvane");
        ASSERT_EQ(kept.size(), row.keptAside ? 1u : 0u) << row.label;
        if (row.keptAside) {
            EXPECT_EQ(ReadFile(kept[0]), row.file) << row.label;
            ASSERT_EQ(boxes_.boxes().size(), 1u) << row.label;
            EXPECT_EQ(boxes_.boxes()[0].caption, "Information") << row.label;
            EXPECT_NE(boxes_.boxes()[0].text.find(kept[0]), std::string::npos) << boxes_.boxes()[0].text;
        } else {
            EXPECT_TRUE(boxes_.boxes().empty()) << row.label;
        }
        EXPECT_EQ(StoredOption("edName_Text"), row.name) << row.label;

        // Said once: the file written in its place is a good one.
        options->ShowOffScreen();
        options->close();
        EXPECT_EQ(boxes_.boxes().size(), row.keptAside ? 1u : 0u) << row.label;
        EXPECT_EQ(KeptCopies(folder_ / "config/gorvane").size(), kept.size()) << row.label;
    }
}

TEST_F(OptionsDialogTest, ControlValueOfWrongTypeIsSkipped)
{
    WriteStoredOptions("\"edPegasus_Text\"=hex:41,42\r\n\"edEudora_Text\"=\"D:\\\\EU\"\r\n");
    auto options = Loaded();
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(options->edPegasus->text(), "C:\\PMAIL");
    EXPECT_EQ(options->edEudora->text(), "D:\\EU");
}

TEST_F(OptionsDialogTest, StoredPositionAppliesAfterFirstShowing)
{
    WriteStoredOptions("\"NormPos\"=\"10,20,390,267\"\r\n");
    auto options = Loaded();
    QPoint centred = options->geometry().topLeft();
    EXPECT_NE(centred, QPoint(10, 20));
    options->setGeometry(33, 44, 380, 275);
    options->close();
    EXPECT_EQ(StoredOption("NormPos"), "33,44,413,319");
    options->setGeometry(QRect(centred, options->size()));
    options->ShowOffScreen();
    EXPECT_EQ(options->geometry().topLeft(), QPoint(33, 44));
}

TEST_F(OptionsDialogTest, DestroyedDialogSavesWhatWasNotSaved)
{
    {
        auto options = Loaded();
        options->edServer->setText("smtp.example.org");
    }
    EXPECT_EQ(StoredOption("edServer_Text"), "smtp.example.org");
}

// A folder named in any script is taken as it was chosen; the 260-character limit counts
// characters, not the bytes UTF-8 needs for them.
TEST_F(OptionsDialogTest, BrowsedFolderInAnyScriptIsTakenWhole)
{
    const QString many = QString(260, QChar(0x015F)); // ş
    std::optional<QString> answer;
    auto previous = platform::ui::FolderBrowse::SetDialogFunction(
        [&](QWidget*, const QString&, const QString&) { return answer; });
    TfrmOptions options;
    for (const QString& folder : {QString::fromUtf8("/home/ayşe/İndirilenler/Σοφία 東京 😀"), "/" + many.left(259)}) {
        answer = folder;
        options.edPegasus->button()->click();
        EXPECT_EQ(options.edPegasus->text(), folder);
    }
    answer = "/" + many;
    options.edPegasus->button()->click();
    EXPECT_EQ(options.edPegasus->text(), "/" + many.left(259));
    platform::ui::FolderBrowse::SetDialogFunction(std::move(previous));
}

TEST_F(OptionsDialogTest, BrowseReplacesTextOnlyWithAFolderChosen)
{
    std::optional<QString> answer = QString("/home/user/pmail");
    auto previous = platform::ui::FolderBrowse::SetDialogFunction(
        [&](QWidget*, const QString&, const QString&) { return answer; });
    TfrmOptions options;
    options.edPegasus->button()->click();
    EXPECT_EQ(options.edPegasus->text(), "/home/user/pmail");
    answer = std::nullopt;
    options.edEudora->button()->click();
    EXPECT_EQ(options.edEudora->text(), "C:\\EUDORA");
    answer = QString(300, 'x');
    options.edNetscape->button()->click();
    EXPECT_EQ(options.edNetscape->text(), "C:\\Program Files\\Netscape\\Users\\MyAccount");
    platform::ui::FolderBrowse::SetDialogFunction(std::move(previous));
}

// The browser opens in the folder that the box names, on the Wine prefix's drive for a Windows
// path, or in the nearest folder above it that exists; where nothing of it exists, in the folder
// chosen last, and before any choice in the home folder.
TEST_F(OptionsDialogTest, BrowseOpensInTheFolderTheBoxNames)
{
    const std::string driveC = prefix_.InDriveC("");
    for (const char* made : {"PMAIL/mail", "Eudora", "Program Files"})
        std::filesystem::create_directories(driveC + made);
    const std::string hostFolder = folder_ / "mail folders/pegasus";
    std::filesystem::create_directories(hostFolder);
    const std::string home = folder_ / "home";
    std::filesystem::create_directories(home);

    std::vector<std::pair<QString, QString>> asked; // title, start
    std::optional<QString> answer;
    auto previous = platform::ui::FolderBrowse::SetDialogFunction(
        [&](QWidget*, const QString& title, const QString& start) {
            asked.emplace_back(title, start);
            return answer;
        });
    TfrmOptions options;
    struct Row {
        platform::ui::ComboEdit* box;
        std::string text;
        std::string start;
    } rows[] = {
        {options.edPegasus, "C:\\PMAIL", driveC + "PMAIL"},
        {options.edEudora, "c:\\eudora\\", driveC + "Eudora"},
        {options.edNetscape, "C:\\Program Files\\Netscape\\Users\\MyAccount", driveC + "Program Files"},
        {options.edPegasus, "C:\\", driveC.substr(0, driveC.size() - 1)},
        {options.edPegasus, hostFolder, hostFolder},
        {options.edPegasus, hostFolder + "/not yet", hostFolder},
        {options.edPegasus, "Q:\\PMAIL", home},
        {options.edThunderbird, "", home},
    };
    for (const Row& row : rows) {
        asked.clear();
        row.box->setText(QString::fromStdString(row.text));
        row.box->button()->click();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].second.toStdString(), row.start) << row.text;
    }
    EXPECT_EQ(asked[0].first, "Thunderbird Account Folder");

    answer = QString::fromStdString(hostFolder);
    options.edEudora->button()->click();
    answer = std::nullopt;
    options.edEudora->setText("Q:\\EUDORA");
    asked.clear();
    options.edEudora->button()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second.toStdString(), hostFolder) << "the folder chosen last";
    platform::ui::FolderBrowse::SetDialogFunction(std::move(previous));
}

// The real browser: it opens in the box's folder with nothing filled in, so that choosing at once
// takes that folder, and it lists hidden folders (a Wine prefix is one).
TEST_F(OptionsDialogTest, TheBrowserListsHiddenFoldersAndFillsInNoName)
{
    const std::string pmail = prefix_.InDriveC("PMAIL");
    for (const char* made : {"/mail", "/.hidden"})
        std::filesystem::create_directories(pmail + made);
    TfrmOptions options;
    QStringList listed;
    QString named = "<not seen>";
    QTimer::singleShot(0, &options, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* nameBox = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (model && nameBox) {
            named = nameBox->text();
            const QString folder = dialog->directory().absolutePath();
            bool loaded = false;
            QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                             [&](const QString& path) { loaded = loaded || path == folder; });
            const QModelIndex root = model->index(folder);
            // Once its listing is whole; a folder already listed before the connection is too.
            testsupport::RunUntil([&] { return loaded || model->rowCount(root) == 2; });
            for (int row = 0; row < model->rowCount(root); ++row)
                listed << model->fileName(model->index(row, 0, root));
        }
        static_cast<QDialog*>(dialog)->accept();
    });
    options.edPegasus->button()->click();
    listed.sort();
    EXPECT_EQ(listed, QStringList({".hidden", "mail"}));
    EXPECT_EQ(named, "");
    EXPECT_EQ(options.edPegasus->text().toStdString(), pmail);
}

// The account folders of Thunderbird's default profile are offered under the box, the first of
// them taken at a first start; the box stays free to edit, and the list is left out where
// Thunderbird has no profile.
TEST_F(OptionsDialogTest, ThunderbirdAccountFoldersAreOffered)
{
    {
        TfrmOptions options;
        EXPECT_EQ(options.edThunderbird->text(), "");
        EXPECT_FALSE(options.edThunderbird->listButton()->isVisibleTo(&options));
    }
    const std::string profile = folder_ / "home/.thunderbird/q.default-release";
    WriteFile(folder_ / "home/.thunderbird/profiles.ini",
              "[InstallF0]\nDefault=q.default-release\n[Profile0]\nIsRelative=1\nPath=q.default-release\n");
    const QStringList accounts = {QString::fromStdString(profile + "/ImapMail/imap.example.org"),
                                  QString::fromStdString(profile + "/Mail/pop.example.net")};
    for (const QString& account : accounts)
        std::filesystem::create_directories(account.toStdString());

    auto options = Loaded();
    EXPECT_EQ(options->edThunderbird->Choices(), accounts);
    EXPECT_EQ(options->edThunderbird->text(), accounts[0]);
    QToolButton* list = options->edThunderbird->listButton();
    EXPECT_TRUE(list->isVisibleTo(options.get()));
    EXPECT_EQ(list->accessibleName(), "Thunderbird account folders found");
    // Down opens the list; Down and Enter in it take the second folder.
    options->edThunderbird->edit()->setFocus();
    QTest::keyClick(options->edThunderbird->edit(), Qt::Key_Down);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(options->edThunderbird->text(), accounts[1]);
    options->close();
    EXPECT_EQ(StoredOption("edThunderbird_Text"), accounts[1].toStdString());

    // A stored folder outranks the one found.
    auto again = Loaded();
    EXPECT_EQ(again->edThunderbird->text(), accounts[1]);
}

// From the keyboard: each browse button follows its box in the Tab order, Space and Enter open
// it (Enter does not reach the dialog's OK), and screen readers hear the names of box and button.
TEST_F(OptionsDialogTest, BrowseButtonsFromTheKeyboard)
{
    int browses = 0;
    auto previous = platform::ui::FolderBrowse::SetDialogFunction(
        [&](QWidget*, const QString&, const QString&) -> std::optional<QString> {
            ++browses;
            return std::nullopt;
        });
    TfrmOptions options;
    options.ShowOffScreen();
    struct Row {
        platform::ui::ComboEdit* box;
        const char* boxName;
        const char* buttonName;
    };
    const Row rows[] = {{options.edPegasus, "Pegasus directory:", "Browse for the Pegasus directory"},
                        {options.edEudora, "Eudora directory:", "Browse for the Eudora directory"},
                        {options.edNetscape, "Netscape directory:", "Browse for the Netscape directory"},
                        {options.edThunderbird, "Thunderbird folder:", "Browse for the Thunderbird folder"}};
    for (const Row& row : rows) {
        QToolButton* button = row.box->button();
        EXPECT_EQ(row.box->edit()->nextInFocusChain(), button) << row.buttonName;
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << row.buttonName;
        EXPECT_EQ(button->accessibleName(), row.buttonName);
        EXPECT_EQ(row.box->edit()->accessibleName(), row.boxName);
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
            const int before = browses;
            button->setFocus();
            QTest::keyClick(button, key);
            EXPECT_EQ(browses, before + 1) << row.buttonName << " key " << key;
        }
    }
    EXPECT_NE(options.result(), platform::ui::mrOk) << "Enter on a browse button pressed OK";
    platform::ui::FolderBrowse::SetDialogFunction(std::move(previous));
}

// A style with a larger check box and wider margins needs more room than the dialog's own sizes give: every caption is still shown whole, and no control covers another.
class RoomyStyle : public QProxyStyle {
public:
    RoomyStyle() : QProxyStyle("Fusion") {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 26;
        case PM_CheckBoxLabelSpacing: return 12;
        case PM_ButtonMargin: return 24;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

TEST_F(OptionsDialogTest, CaptionsFitUnderARoomierStyle)
{
    QStyle* before = QApplication::style();
    const QString beforeName = before->name();
    QApplication::setStyle(new RoomyStyle);
    {
        TfrmOptions fitted;
        for (QWidget* control : fitted.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (auto* label = qobject_cast<QLabel*>(control)) {
                EXPECT_GE(label->width(), platform::ui::CaptionRoom(*label)) << label->text().toStdString();
            }
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_GE(button->width(), platform::ui::CaptionRoom(*button)) << button->text().toStdString();
            }
            EXPECT_TRUE(fitted.rect().contains(control->geometry())) << control->objectName().toStdString();
        }
        EXPECT_FALSE(fitted.cbNotify->geometry().intersects(fitted.btnEdit->geometry()));
        EXPECT_FALSE(fitted.btnOk->geometry().intersects(fitted.btnCancel->geometry()));
        EXPECT_FALSE(fitted.btnCancel->geometry().intersects(fitted.btnServer->geometry()));
        EXPECT_FALSE(fitted.btnSieve->geometry().intersects(fitted.btnOk->geometry()));
    }
    QApplication::setStyle(beforeName);
}

// What the shell would start, with xdg-mime answering as a desktop without a program for the
// notification file's type.
struct DesktopWithoutAssociation {
    ProcessResult operator()(const ProcessRequest& request)
    {
        started.push_back(request);
        ProcessResult result;
        result.started = true;
        result.exitCode = 0;
        if (request.program == "xdg-mime" && request.arguments.size() > 1 && request.arguments[1] == "filetype")
            result.output = "application/octet-stream\n";
        return result;
    }
    std::vector<ProcessRequest> started;
};

TEST_F(OptionsDialogTest, EditOpensNotificationFileInTextEditor)
{
    auto desktop = std::make_shared<DesktopWithoutAssociation>();
    platform::shell::ScopedProcessRunner runner([desktop](const ProcessRequest& r) { return (*desktop)(r); });
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    options.btnEdit->click();
    EXPECT_TRUE(boxes_.boxes().empty());
    bool editorGotPath = false;
    for (const ProcessRequest& request : desktop->started) {
        if (!request.waitForOutput && !request.arguments.empty() && request.arguments.back() == NotificationFile())
            editorGotPath = true;
    }
    EXPECT_TRUE(editorGotPath);
}

// An installed program has no notice text beside it: "Edit..." opens the user's copy, the one
// that it reads.
TEST_F(OptionsDialogTest, EditOpensTheCopyThatTheProgramReads)
{
    auto desktop = std::make_shared<DesktopWithoutAssociation>();
    platform::shell::ScopedProcessRunner runner([desktop](const ProcessRequest& r) { return (*desktop)(r); });
    ASSERT_EQ(std::remove(NotificationFile().c_str()), 0);
    platform::ui::Application::SetExeName(folder_ / "usr/bin/gorvane");
    testsupport::WriteFile(folder_ / "usr/share/gorvane/gorvane.dat", "The installed notice.\n");
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    options.btnEdit->click();
    EXPECT_TRUE(boxes_.boxes().empty());
    const std::string userCopy = folder_ / "config/gorvane/gorvane.dat";
    bool editorGotPath = false;
    for (const ProcessRequest& request : desktop->started) {
        if (!request.waitForOutput && !request.arguments.empty() && request.arguments.back() == userCopy)
            editorGotPath = true;
    }
    EXPECT_TRUE(editorGotPath);
    EXPECT_EQ(testsupport::ReadFile(userCopy), "The installed notice.\n");
}

TEST_F(OptionsDialogTest, EditOfMissingFileSaysSo)
{
    auto desktop = std::make_shared<DesktopWithoutAssociation>();
    platform::shell::ScopedProcessRunner runner([desktop](const ProcessRequest& r) { return (*desktop)(r); });
    ASSERT_EQ(std::remove(NotificationFile().c_str()), 0);
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    options.btnEdit->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Information");
    EXPECT_EQ(boxes_.boxes()[0].text, "Error opening " + NotificationFile());
    for (const ProcessRequest& request : desktop->started)
        EXPECT_TRUE(request.waitForOutput) << request.program;
}

// The desktop's opener starts and then fails (xdg-open ends with 4 when text/plain belongs to
// an editor that needs a terminal): the desktop's text editor opens the file in its place, and
// when there is none either, the box says so.
TEST_F(OptionsDialogTest, AnOpenerThatFailsOnceStartedGivesWayToTheTextEditorThenToTheBox)
{
    testsupport::FakeDesktop desktop;
    desktop.SetFileType(NotificationFile(), "text/plain");
    desktop.SetDefault("text/plain", "vim.desktop");
    desktop.MakeEndWith("xdg-open", 4);
    shelltest::FakePath path;
    const std::string editor = path.Add("mousepad");
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    options.btnEdit->click();
    EXPECT_TRUE(boxes_.boxes().empty());
    ASSERT_EQ(desktop.detached().size(), 2u);
    EXPECT_EQ(desktop.detached()[0].program, "xdg-open");
    EXPECT_EQ(desktop.detached()[1].program, editor);
    EXPECT_EQ(desktop.detached()[1].arguments, std::vector<std::string>{NotificationFile()});

    // No editor, and xdg-open, the last resort, fails the same way.
    std::filesystem::remove(editor);
    const std::string opener = path.Add("xdg-open");
    desktop.MakeEndWith(opener, 4);
    options.btnEdit->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Information");
    EXPECT_EQ(boxes_.boxes()[0].text, "Error opening " + NotificationFile());
}

// Without an editor of the desktop's, the user's own runs in a terminal.
TEST_F(OptionsDialogTest, TheUsersTerminalEditorOpensTheFileWhenTheDesktopHasNone)
{
    testsupport::FakeDesktop desktop;
    desktop.SetFileType(NotificationFile(), "text/plain");
    desktop.SetDefault("text/plain", "vim.desktop");
    desktop.MakeEndWith("xdg-open", 4);
    shelltest::FakePath path;
    const std::string terminal = path.Add("x-terminal-emulator");
    testsupport::ScopedEnvironment visual("VISUAL", "vim -p");
    TfrmOptions options;
    options.cbNotify->setChecked(true);
    options.btnEdit->click();
    EXPECT_TRUE(boxes_.boxes().empty());
    ASSERT_EQ(desktop.detached().size(), 2u);
    EXPECT_EQ(desktop.detached()[1].program, terminal);
    EXPECT_EQ(desktop.detached()[1].arguments,
              (std::vector<std::string>{"-e", "vim", "-p", NotificationFile()}));
}

} // namespace
