#include "mime/Base64Part.h"

#include "mime/Base64.h"
#include "mime/Charset.h"
#include "mime/FileNameParameter.h"
#include "mime/HeaderWord.h"
#include "platform/files/File.h"
#include "platform/files/ReadAhead.h"

#include <cstddef>
#include <cstdint>

namespace mime {
namespace {

using platform::files::File;

constexpr std::size_t kMostNameCharacters = 255;
// Keeps the Content-Type line of a long name within a line that the sender does not cut.
constexpr std::size_t kMostFallbackCharacters = 180;
constexpr std::size_t kGroupBytes = 3;
constexpr std::size_t kGroupCharacters = 4;
constexpr std::size_t kLineBytes = 57;
constexpr std::size_t kLineCharacters = kLineBytes / kGroupBytes * kGroupCharacters;
// A whole number of lines, so that no bytes carry over from one block to the next.
constexpr std::size_t kBlockBytes = 40 * kLineBytes;
constexpr std::size_t kBlockCharacters = kBlockBytes / kGroupBytes * kGroupCharacters;
static_assert(kBase64ReadWindow % kBlockBytes == 0, "a window holds whole blocks");

const unsigned char* Bytes(std::string_view buffer)
{
    return reinterpret_cast<const unsigned char*>(buffer.data());
}

void SendHeaderLines(PartSink& sink, const std::string& boundary, const std::string& fileName, const std::string& name,
                     const std::string& contentType, const std::string& description, const std::string& disposition)
{
    sink.SendLine("--" + boundary);
    // A name that a quoted-string cannot carry has a plain stand-in here, and its own bytes in
    // the disposition's RFC 2231 parameter.
    const std::string typeName =
        NeedsExtendedParameter(name) ? AsciiFallback(name).substr(0, kMostFallbackCharacters) : name;
    sink.SendLine("Content-Type: " + contentType + "; name=" + QuotedString(typeName));
    sink.SendLine("Content-Transfer-Encoding: base64");
    // The file name comes from the path even when the part was given another name.
    if (!disposition.empty()) {
        if (!NeedsExtendedParameter(fileName)) {
            sink.SendLine("Content-Disposition: " + disposition + "; filename=" + QuotedString(fileName));
        } else {
            std::vector<std::string> parameters = ExtendedParameter("filename", fileName);
            for (std::size_t i = 0; i + 1 < parameters.size(); ++i)
                parameters[i] += ";";
            // Sections of a long name go on continuation lines of their own.
            for (const std::string& line : FoldHeader("Content-Disposition: " + disposition + "; ", parameters, ""))
                sink.SendLine(line);
        }
    }
    if (!description.empty())
        sink.SendLine("Content-Description: " + description);
    sink.SendLine("");
}

} // namespace

std::string FileNamePart(std::string_view path)
{
    std::size_t separator = path.find_last_of("\\/:");
    std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
    return std::string(LeadingCharacters(name, kMostNameCharacters));
}

bool WriteBase64Part(PartSink& sink, const std::string& boundary, const std::string& path, const std::string& name,
                     const std::string& contentType, const std::string& description, const std::string& disposition,
                     AttachmentPath kind)
{
    sink.AttachmentBegin(path);
    File file = kind == AttachmentPath::Host ? File::OpenHostPath(path, File::Access::Read, File::Share::Any)
                                             : File::Open(path, File::Access::Read, File::Share::Any);
    std::int64_t size = 0;
    // A pipe or a device has no size to announce and may never end; it is no file to attach.
    if (!file.isOpen() || !file.IsPlainFile() || !file.Size(size))
        return false;

    const std::string fileName =
        kind == AttachmentPath::Host ? std::string(LeadingCharacters(path.substr(path.rfind('/') + 1), kMostNameCharacters))
                                     : FileNamePart(path);
    SendHeaderLines(sink, boundary, fileName, name.empty() ? fileName : name, contentType, description, disposition);
    sink.AttachmentSize(size);

    // One line buffer serves every line of the part; a full line counts as 57 bytes encoded.
    char line[kLineCharacters];
    std::size_t used = 0;
    std::int64_t progress = 0;
    auto appendGroup = [&](const unsigned char* bytes, std::size_t count) {
        EncodeBase64Group(bytes, count, line + used);
        used += kGroupCharacters;
    };
    auto sendFullLine = [&] {
        sink.SendLine(std::string_view(line, used));
        used = 0;
        progress += static_cast<std::int64_t>(kLineBytes);
        sink.AttachmentProgress(progress);
    };

    // The blocks come out of windows of many, so that a large file costs few reads.
    platform::files::ReadAhead reader(file, kBase64ReadWindow);
    char blockText[kBlockCharacters];
    std::string_view block;
    std::int64_t offset = 0;
    const std::int64_t wholeBlocks = size / static_cast<std::int64_t>(kBlockBytes);
    for (std::int64_t i = 0; i < wholeBlocks; ++i) {
        if (sink.Cancelled())
            return true;
        if (!reader.ReadAt(offset, kBlockBytes, block) || block.size() != kBlockBytes)
            return false;
        offset += static_cast<std::int64_t>(kBlockBytes);
        // The block's lines encoded at once, which the vector form does fastest.
        EncodeBase64Groups(Bytes(block), kBlockBytes / kGroupBytes, blockText);
        if (!sink.SendEncodedLines(blockText, kBlockCharacters / kLineCharacters, kLineCharacters, progress,
                                   static_cast<std::int64_t>(kLineBytes)))
            return true;
    }

    const auto rest = static_cast<std::size_t>(size - offset);
    const std::size_t restGroups = rest / kGroupBytes;
    // Only whole groups wait for a check; the last one or two bytes go out even after a cancel,
    // and the sink drops them.
    if (rest > 0) {
        if (restGroups > 0 && sink.Cancelled())
            return true;
        if (!reader.ReadAt(offset, rest, block) || block.size() != rest)
            return false;
    }
    for (std::size_t group = 0; group < restGroups; ++group) {
        if (sink.Cancelled())
            return true;
        appendGroup(Bytes(block) + group * kGroupBytes, kGroupBytes);
        if (used == kLineCharacters)
            sendFullLine();
    }
    // The last line is sent as it is, however long, and the final count below stands for it.
    if (std::size_t last = rest % kGroupBytes; last > 0)
        appendGroup(Bytes(block) + restGroups * kGroupBytes, last);
    if (used > 0)
        sink.SendLine(std::string_view(line, used));
    sink.AttachmentProgress(size);
    return true;
}

} // namespace mime
