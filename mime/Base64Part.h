#pragma once

#include "mime/PartSink.h"

#include <string>
#include <string_view>

// One attachment as a base64 body part of a multipart message.
namespace mime {

// The file name of a path: what follows its last backslash, slash or colon (the whole path
// when it has none), at most 255 characters.
std::string FileNamePart(std::string_view path);

// Writes the part for the file at `path` (a Windows path or a host path, in the ANSI code
// page): the delimiter line "--" + boundary, its header lines, an empty line, then the data
// in lines of 76 characters. The file is read in blocks of 2280 bytes, never whole. An empty
// `name` names the part by the file's name; an empty description or disposition leaves its
// line out. False when the file cannot be opened or read in full; what was sent stays sent.
// A cancelled send ends the part early, and that is no failure.
bool WriteBase64Part(PartSink& sink, const std::string& boundary, const std::string& path, const std::string& name,
                     const std::string& contentType, const std::string& description, const std::string& disposition);

} // namespace mime
