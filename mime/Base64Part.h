#pragma once

#include "mime/PartSink.h"

#include <cstddef>
#include <string>
#include <string_view>

// One attachment as a base64 body part of a multipart message.
namespace mime {

// How much of an attached file is read at once: 28 blocks of 2280 bytes, as much as the
// processor's cache holds well beside the lines made of it.
inline constexpr std::size_t kBase64ReadWindow = 28 * 2280;

// The file name of a path: what follows its last backslash, slash or colon (the whole path
// when it has none), at most 255 characters, never cut inside one.
std::string FileNamePart(std::string_view path);

// How an attachment's path is read: as a Windows path (WinPath.h), or as a host path taken as
// exactly its bytes, whose file name is what follows its last slash (a backslash is part of it).
enum class AttachmentPath { Windows, Host };

// Writes the part for the file at `path` (a Windows path in UTF-8, or a host path in the
// system's bytes): the delimiter line "--" + boundary, its header lines, an empty line, then the data
// in lines of 76 characters. An empty `name` names the part by the file's name; an empty
// description or disposition leaves its line out. Names stand in quoted-strings; one with an
// 8-bit byte, a control character or a quotation mark has a plain ASCII stand-in in the
// Content-Type line and its own bytes in the disposition's RFC 2231 "filename*" parameter. The file is opened without a lock, so
// others may go on reading and writing it, and is encoded in blocks of 2280 bytes, which are
// read kBase64ReadWindow bytes at a time, never whole: a change to the file shows from the
// next window on.
// The sink hears of the start, of the size after the header lines, of the bytes encoded after
// each full line, and of the whole size once more when the part is complete. False when the
// file cannot be opened or read in full; what was sent stays sent. A cancelled send ends the
// part early, and that is no failure.
bool WriteBase64Part(PartSink& sink, const std::string& boundary, const std::string& path, const std::string& name,
                     const std::string& contentType, const std::string& description, const std::string& disposition,
                     AttachmentPath kind = AttachmentPath::Windows);

} // namespace mime
