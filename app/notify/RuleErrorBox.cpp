#include "app/notify/RuleErrorBox.h"

#include "app/rules/FileInUse.h"
#include "app/rules/InOutError.h"
#include "app/rules/RuleFileAccess.h"
#include "app/rules/RuleFileError.h"
#include "app/rules/ThunderbirdFilter.h"
#include "platform/files/FileErrors.h"
#include "platform/files/WinPath.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

namespace gorvane::notify {
namespace {

using rules::BanClient;
using rules::RuleFileError;
using Failure = RuleFileError::Failure;

class RuleErrorBox {
    Q_DECLARE_TR_FUNCTIONS(RuleErrorBox)
public:
    RuleErrorBox(const std::exception& error, BanClient client, const std::string& folder)
        : error_(error), failure_(dynamic_cast<const RuleFileError*>(&error)), client_(client), folder_(folder)
    {
    }

    QString Text() const
    {
        QString text = SystemLine() + '.';
        if (!failure_)
            return text;
        text += "\n\n";
        if (const QString where = WhereLines(); !where.isEmpty())
            text += where + '\n';
        return text + Step();
    }

private:
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    const rules::RuleFile* TextRuleFile() const
    {
        switch (client_) {
        case BanClient::Pegasus: return &rules::kPegasusFile;
        case BanClient::Eudora: return &rules::kEudoraFile;
        case BanClient::Netscape: return &rules::kNetscapeFile;
        default: return nullptr;
        }
    }

    // The writer's text, in the user's language where the failure is one of the writers' own.
    QString SystemLine() const
    {
        if (!failure_)
            return Q(error_.what());
        switch (failure_->failure()) {
        case Failure::WrongFolder:
            if (const rules::RuleFile* file = TextRuleFile())
                return tr("I think you have selected the wrong directory. I couldn't find %1 in it").arg(file->shownName);
            return tr("I think you have selected the wrong directory. I couldn't find the Thunderbird account folder %1")
                .arg(Q(folder_));
        case Failure::CannotOpen: return tr("Cannot open file %1").arg(Q(failure_->path()));
        case Failure::CannotCreate: return tr("Cannot create file %1").arg(Q(failure_->path()));
        case Failure::InOut: return InOutLine(failure_->code());
        case Failure::NoFolder: return tr("No Thunderbird account folder is set in Options");
        case Failure::ClientRunning:
            return tr("Close Thunderbird first. It writes its filters anew when it ends, and would leave out a filter "
                      "added while it runs");
        case Failure::Damaged:
            return tr("Thunderbird's filter file is damaged: Thunderbird stops reading it before its end, and would "
                      "never read a filter added there, so no rule was written");
        case Failure::InUse: break;
        }
        // Worded by the window's own ban rule already (ban::ThrowFileInUse).
        return Q(error_.what());
    }

    static QString InOutLine(unsigned code)
    {
        using namespace platform::files;
        switch (code) {
        case kFileNotFound: return tr("File not found");
        case kPathNotFound: return tr("Invalid filename");
        case kTooManyOpenFiles: return tr("Too many open files");
        case kAccessDenied: return tr("File access denied");
        case kReadBeyondEnd: return tr("Read beyond end of file");
        case kDiskFull: return tr("Disk full");
        case kInvalidNumericInput: return tr("Invalid numeric input");
        default: return tr("I/O error %1").arg(code);
        }
    }

    // Where a host path really leads: the drive's link in the Wine prefix followed, and the
    // part that does not exist kept as it is.
    static std::string OnDisk(const std::string& host)
    {
        if (host.empty())
            return host;
        std::error_code error;
        const std::filesystem::path real = std::filesystem::weakly_canonical(host, error);
        return error ? host : real.string();
    }

    // A Windows path is named as typed and then as the host path it stands for; a host path once.
    static QString NamedLines(const QString& asTyped, const QString& plain, const std::string& path)
    {
        if (path.starts_with('/'))
            return plain.arg(Q(path));
        const std::string host = OnDisk(platform::files::HostPath(path));
        QString lines = asTyped.arg(Q(path)) + '\n';
        if (host.empty())
            return lines + tr("On this computer: nothing, for its drive is not set up in the Wine prefix %1")
                               .arg(Q(platform::files::WinePrefix()));
        std::error_code error;
        if (!std::filesystem::exists(host, error))
            return lines + tr("On this computer: %1, which does not exist").arg(Q(host));
        return lines + tr("On this computer: %1").arg(Q(host));
    }

    // The folder where the folder is at fault (or the client holds it), the file otherwise; no
    // line where no folder was given.
    QString WhereLines() const
    {
        switch (failure_->failure()) {
        case Failure::NoFolder: return {};
        case Failure::WrongFolder:
        case Failure::ClientRunning: return FolderLines();
        default: return FileLines();
        }
    }

    QString FolderLines() const
    {
        return NamedLines(tr("Folder as typed: %1"), tr("Folder: %1"), folder_);
    }

    std::string FilePath() const
    {
        if (failure_ && !failure_->path().empty())
            return failure_->path();
        if (const rules::RuleFile* file = TextRuleFile())
            return folder_ + file->suffix;
        const std::string host = platform::files::HostPath(folder_);
        return (host.empty() ? folder_ : host) + "/" + std::string(rules::kThunderbirdRuleFile);
    }

    QString FileLines() const
    {
        return NamedLines(tr("File as typed: %1"), tr("File: %1"), FilePath());
    }

    QString WrongFolderStep() const
    {
        switch (client_) {
        case BanClient::Pegasus:
            return tr("Start Pegasus once so that it makes its rule file, or choose its folder in Options.");
        case BanClient::Eudora:
            return tr("Make one filter in Eudora so that it makes its filter file, or choose its folder in Options.");
        case BanClient::Netscape:
            return tr("Make one mail filter in Netscape so that it makes its rule file, or choose its profile folder "
                      "in Options.");
        default:
            return tr("Choose the folder of the Thunderbird account in Options: the one in the profile that holds "
                      "its Mail or ImapMail folder.");
        }
    }

    QString ClientName() const
    {
        switch (client_) {
        case BanClient::Pegasus: return QStringLiteral("Pegasus");
        case BanClient::Eudora: return QStringLiteral("Eudora");
        case BanClient::Netscape: return QStringLiteral("Netscape");
        default: return QStringLiteral("Thunderbird");
        }
    }

    QString WritableStep() const
    {
        return tr("Make the file writable for you (it may be marked read-only, or belong to another user), then "
                  "press Reject! again.");
    }

    QString Step() const
    {
        if (!failure_)
            return {};
        using namespace platform::files;
        switch (failure_->failure()) {
        case Failure::WrongFolder:
        case Failure::NoFolder: return WrongFolderStep();
        case Failure::ClientRunning: return tr("Quit Thunderbird, then press Reject! again.");
        case Failure::Damaged:
            return tr("Change any filter in Thunderbird's Message Filters window so that it writes the file anew from "
                      "what it reads, or mend the file in a text editor; then quit Thunderbird and press Reject! "
                      "again.");
        case Failure::CannotCreate: return WritableStep();
        case Failure::CannotOpen:
            return tr("Close %1, which keeps the file open while it runs, and make sure that you may read the file; "
                      "then press Reject! again.")
                .arg(ClientName());
        case Failure::InUse: return tr("Close %1 or the program that holds the file.").arg(ClientName());
        case Failure::InOut: break;
        }
        switch (failure_->code()) {
        case kAccessDenied: return WritableStep();
        case kDiskFull: return tr("Make room on the disk that holds the file, then press Reject! again.");
        case kTooManyOpenFiles: return tr("Close some programs, then press Reject! again.");
        case kFileNotFound:
        case kPathNotFound:
            return tr("The file or its folder went away while the rule was written: check the folder in Options, "
                      "then press Reject! again.");
        default:
            return tr("Check the file and the disk that holds it, then press Reject! again.");
        }
    }

    const std::exception& error_;
    const RuleFileError* failure_;
    BanClient client_;
    const std::string& folder_;
};

} // namespace

QString RuleErrorText(const std::exception& error, BanClient client, const SettingsSnapshot& settings)
{
    const std::string* folder = &settings.ThunderbirdDir;
    switch (client) {
    case BanClient::Pegasus: folder = &settings.PegasusDir; break;
    case BanClient::Eudora: folder = &settings.EudoraDir; break;
    case BanClient::Netscape: folder = &settings.NetscapeDir; break;
    default: break;
    }
    return RuleErrorBox(error, client, *folder).Text();
}

} // namespace gorvane::notify
