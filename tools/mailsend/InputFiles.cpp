#include "tools/mailsend/InputFiles.h"

#include "platform/ansi/Ansi.h"
#include "platform/files/File.h"
#include "platform/files/StandardInput.h"
#include "platform/files/TextLines.h"
#include "platform/files/WinPath.h"

#include <QCoreApplication>
#include <QString>

namespace tools::mailsend {
namespace {

namespace files = platform::files;

bool BeginsWithDrive(std::string_view path)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// The sentences of a failed read, by input and by what went wrong: %1 is the path and %2 the
// error, or %1 the error when the input is standard input.
struct ReadFailure {
    const char* tooLarge;
    const char* cannotRead;
};
constexpr ReadFailure kFileFailures[] = {
    {QT_TRANSLATE_NOOP("mailsend", "the body file \"%1\" is larger than 16 MB, too large for a message text"),
     QT_TRANSLATE_NOOP("mailsend", "cannot read the body file \"%1\" (Windows error %2)")},
    {QT_TRANSLATE_NOOP("mailsend", "the message file \"%1\" is larger than 16 MB, too large for a message"),
     QT_TRANSLATE_NOOP("mailsend", "cannot read the message file \"%1\" (Windows error %2)")},
};
constexpr ReadFailure kStandardInputFailures[] = {
    {QT_TRANSLATE_NOOP("mailsend", "the message text on standard input is larger than 16 MB, too large for a message text"),
     QT_TRANSLATE_NOOP("mailsend", "cannot read the message text from standard input (Windows error %1)")},
    {QT_TRANSLATE_NOOP("mailsend", "the message on standard input is larger than 16 MB, too large for a message"),
     QT_TRANSLATE_NOOP("mailsend", "cannot read the message from standard input (Windows error %1)")},
};

} // namespace

std::string CommandLineHostPath(std::string_view given)
{
    return BeginsWithDrive(given) ? files::HostPath(given) : std::string(given);
}

std::string ReadInput(InputKind kind, const std::string& given, std::string& content, bool& tooLarge)
{
    unsigned error = files::kNoError;
    bool read = false;
    const bool standardInput = given == "-";
    if (standardInput) {
        read = files::ReadStandardInput(content, files::kMostTextFileBytes, error);
    } else {
        files::File file = files::File::OpenHostPath(CommandLineHostPath(given), files::File::Access::Read,
                                                     files::File::Share::Any);
        read = file.isOpen() && file.ReadAll(content, files::kMostTextFileBytes);
        error = file.error();
    }
    if (read)
        return {};
    const ReadFailure& failure = (standardInput ? kStandardInputFailures : kFileFailures)[static_cast<int>(kind)];
    const QString path = QString::fromStdString(platform::ansi::TextFromBytes(given));
    const QString number = QString::number(error);
    tooLarge = error == files::kFileTooLarge;
    if (tooLarge) {
        const QString sentence = QCoreApplication::translate("mailsend", failure.tooLarge);
        return (standardInput ? sentence : sentence.arg(path)).toStdString();
    }
    const QString sentence = QCoreApplication::translate("mailsend", failure.cannotRead);
    // Both at once, so that a "%2" in the path stays as it is.
    return (standardInput ? sentence.arg(number) : sentence.arg(path, number)).toStdString();
}

std::string InputName(const std::string& given)
{
    if (given == "-")
        return QCoreApplication::translate("mailsend", "standard input").toStdString();
    return "\"" + platform::ansi::TextFromBytes(given) + "\"";
}

} // namespace tools::mailsend
