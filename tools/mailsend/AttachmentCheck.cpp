#include "tools/mailsend/AttachmentCheck.h"

#include "platform/ansi/Ansi.h"
#include "platform/files/File.h"
#include "platform/files/HostFolder.h"
#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

namespace tools::mailsend {

std::string AttachmentProblem(const std::string& given, const std::string& hostPath)
{
    namespace files = platform::files;
    using platform::translation::Substitute;
    const std::string shown = platform::ansi::TextFromBytes(given);
    const auto text = [&](const char* source, unsigned error = 0) {
        const std::string sentence = platform::translation::Translate("mailsend", source);
        // Both at once, so that a "%2" in the path stays as it is.
        return error != 0 ? Substitute(sentence, {shown, std::to_string(error)}) : Substitute(sentence, {shown});
    };
    files::File file = files::File::OpenHostPath(hostPath, files::File::Access::Read, files::File::Share::Any);
    if (!file.isOpen()) {
        if (file.error() == files::kFileNotFound || file.error() == files::kPathNotFound)
            return text(QT_TRANSLATE_NOOP("mailsend", "the attachment \"%1\" does not exist"));
        if (files::IsHostFolder(hostPath))
            return text(QT_TRANSLATE_NOOP("mailsend", "the attachment \"%1\" is a folder, not a file"));
        return text(QT_TRANSLATE_NOOP("mailsend", "cannot read the attachment \"%1\" (Windows error %2)"), file.error());
    }
    // A pipe or a device has no size to announce and may never end.
    if (!file.IsPlainFile())
        return text(QT_TRANSLATE_NOOP("mailsend", "the attachment \"%1\" is not a regular file"));
    // A file that opens may still fail to be read (a failing disk, say): its first byte tells.
    std::string first;
    if (!file.ReadAt(0, 1, first))
        return text(QT_TRANSLATE_NOOP("mailsend", "cannot read the attachment \"%1\" (Windows error %2)"), file.error());
    return {};
}

} // namespace tools::mailsend
