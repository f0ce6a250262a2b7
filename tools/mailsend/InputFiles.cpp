/*
 * Reads an input named on the command line whole into memory, or gives one translated sentence
 * that says why it could not be read. ReadInput takes standard input for "-" and otherwise opens
 * the path that CommandLineHostPath yields, both under the same byte limit. On failure it picks
 * the sentence by source, by InputKind and by whether the limit was the cause.
 */
#include "tools/mailsend/InputFiles.h"

#include "platform/ansi/Ansi.h"
#include "platform/files/File.h"
#include "platform/files/StandardInput.h"
#include "platform/files/TextLines.h"
#include "platform/files/WinPath.h"

#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

namespace tools::mailsend {
namespace {

namespace files = platform::files;

bool BeginsWithDrive(std::string_view path)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // All three characters must match, so "C:notes.txt" and "C:/notes.txt" stay plain host paths.
    return path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// The sentences of a failed read, by input and by what went wrong: %1 is the path and %2 the
// error, or %1 the error when the input is standard input.
struct ReadFailure {
    const char* tooLarge;
    const char* cannotRead;
};
// ReadInput indexes both tables with the InputKind value, so the rows keep the enum's order (Body
// 0, Message 1), and a new kind needs a row in each.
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
        // Read after both steps, so that it covers a failed open as well as a failed read.
        error = file.error();
    }
    if (read)
        return {};
    const ReadFailure& failure = (standardInput ? kStandardInputFailures : kFileFailures)[static_cast<int>(kind)];
    using platform::translation::Substitute;
    using platform::translation::Translate;
    // The path is converted only for the sentence; the file was opened with the bytes as given.
    const std::string path = platform::ansi::TextFromBytes(given);
    const std::string number = std::to_string(error);
    // Assigned only when the read failed; after a successful read the caller's value stands.
    tooLarge = error == files::kFileTooLarge;
    if (tooLarge) {
        const std::string sentence = Translate("mailsend", failure.tooLarge);
        // The standard input sentence for this case has no placeholder, so it is returned
        // unsubstituted.
        return standardInput ? sentence : Substitute(sentence, {path});
    }
    const std::string sentence = Translate("mailsend", failure.cannotRead);
    // Both at once, so that a "%2" in the path stays as it is.
    return standardInput ? Substitute(sentence, {number}) : Substitute(sentence, {path, number});
}

std::string InputName(const std::string& given)
{
    // Only the bare "-" means standard input; a file of that name can be given as "./-".
    if (given == "-")
        return platform::translation::Translate("mailsend", "standard input");
    return "\"" + platform::ansi::TextFromBytes(given) + "\"";
}

} // namespace tools::mailsend
