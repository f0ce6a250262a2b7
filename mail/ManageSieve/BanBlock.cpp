#include "mail/ManageSieve/BanBlock.h"

#include "mail/ManageSieve/SieveScanner.h"
#include "mime/HeaderWord.h"
#include "platform/ansi/TextCase.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <string_view>

namespace mail::sieve {
namespace {

using Kind = Piece::Kind;

constexpr std::string_view kListHead = "if address :is \"from\" [";
constexpr std::string_view kListTail = "] {";
constexpr std::string_view kBodyTail[] = {"    discard;", "    stop;", "}"};

std::string AtLine(std::size_t line, const std::string& what)
{
    return "Line " + std::to_string(line) + ": " + what;
}

bool Listed(const std::vector<std::string>& addresses, const std::string& address)
{
    const std::string folded = platform::ansi::AsciiLower(address);
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const std::string& known) { return platform::ansi::AsciiLower(known) == folded; });
}

std::string_view Text(std::string_view script, const Piece& piece)
{
    return script.substr(piece.begin, piece.end - piece.begin);
}

// The addresses of the list line "if address :is "from" [...] {", each once; false when the
// line is not one that the editor writes.
bool ReadList(std::string_view line, std::vector<std::string>& banned)
{
    if (!line.starts_with(kListHead) || !line.ends_with(kListTail))
        return false;
    const std::string_view list = line.substr(kListHead.size(), line.size() - kListHead.size() - kListTail.size());
    std::size_t at = 0;
    do {
        if (at > 0) {
            if (list.compare(at, 2, ", ") != 0)
                return false;
            at += 2;
        }
        if (at >= list.size() || list[at] != '"')
            return false;
        std::string value;
        for (++at; at < list.size() && list[at] != '"'; ++at) {
            // A backslash takes the character after it as it is.
            if (list[at] == '\\' && ++at == list.size())
                return false;
            value.push_back(list[at]);
        }
        if (at == list.size() || !AddressProblem(value).empty())
            return false;
        ++at;
        if (!Listed(banned, value))
            banned.push_back(value);
    } while (at < list.size());
    return true;
}

// The lines between the markers, each with its LF: exactly the ones BlockText writes.
bool ReadBody(std::string_view body, std::vector<std::string>& banned)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t newline = body.find('\n', at);
        if (newline == std::string_view::npos)
            return false;
        std::string_view line = body.substr(at, newline - at);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        at = newline + 1;
    }
    return lines.size() == 4 && ReadList(lines[0], banned) && std::equal(lines.begin() + 1, lines.end(), kBodyTail);
}

struct Marker {
    Piece piece;
    bool begin = false;
    // Where the line end just before it begins, when that is a piece of its own (not the end
    // of a multi-line string); npos otherwise.
    std::size_t lineEndBefore = std::string_view::npos;
};

// Where the block lies, in bytes of the script: [begin, end), with its line ends.
struct Found {
    std::string problem;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t lines = 0;
    // The addresses of the list line, between its brackets.
    std::size_t listBegin = 0;
    std::size_t listEnd = 0;
    std::vector<std::string> banned;
};

Found Fail(std::string problem)
{
    Found found;
    found.problem = std::move(problem);
    return found;
}

Found FindBlock(std::string_view script)
{
    SieveScanner scanner(script);
    std::vector<Marker> markers;
    Piece piece;
    Piece previous;
    previous.kind = Kind::Blank;
    std::size_t depth = 0;
    while (scanner.Next(piece)) {
        const std::string_view text = Text(script, piece);
        if (piece.kind == Kind::Other && text == "{") {
            ++depth;
        } else if (piece.kind == Kind::Other && text == "}") {
            depth -= depth > 0 ? 1 : 0;
        } else if (piece.kind == Kind::HashComment && (text == kBlockBegin || text == kBlockEnd)) {
            const bool begin = text == kBlockBegin;
            const std::string which = begin ? "the first line" : "the last line";
            if (piece.begin > 0 && script[piece.begin - 1] != '\n')
                return Fail(AtLine(piece.line, which + " of Gorvane's block does not start its line"));
            if (depth > 0)
                return Fail(AtLine(piece.line, "Gorvane's block stands inside the braces of another command"));
            markers.push_back(
                {piece, begin, previous.kind == Kind::LineEnd ? previous.begin : std::string_view::npos});
        }
        previous = piece;
    }
    if (!scanner.Problem().empty())
        return Fail(scanner.Problem());
    if (markers.empty())
        return {};
    const Marker& first = markers[0];
    if (!first.begin)
        return Fail(AtLine(first.piece.line, "Gorvane's block ends here but does not begin before it"));
    if (markers.size() == 1)
        return Fail(AtLine(first.piece.line, "Gorvane's block begins here but never ends"));
    const Marker& last = markers[1];
    if (last.begin)
        return Fail(AtLine(last.piece.line, "Gorvane's block begins a second time"));
    if (markers.size() > 2)
        return Fail(AtLine(markers[2].piece.line,
                           std::string("Gorvane's block ") + (markers[2].begin ? "begins" : "ends") + " a second time"));

    Found found;
    const std::size_t bodyBegin = script.find('\n', first.piece.end) + 1;
    if (!ReadBody(script.substr(bodyBegin, last.piece.begin - bodyBegin), found.banned))
        return Fail("Lines " + std::to_string(first.piece.line) + " to " + std::to_string(last.piece.line) +
                    ": Gorvane's block has been changed, so its addresses cannot be read");
    found.listBegin = bodyBegin + kListHead.size();
    std::size_t listLineEnd = script.find('\n', bodyBegin);
    if (script[listLineEnd - 1] == '\r')
        --listLineEnd;
    found.listEnd = listLineEnd - kListTail.size();
    found.begin = first.piece.begin;
    found.end = script.find('\n', last.piece.end);
    if (found.end != std::string_view::npos) {
        ++found.end;
    } else {
        found.end = script.size();
        // A block that ends the script without a line end went in after the script's last line,
        // bringing the line end between them.
        if (first.lineEndBefore != std::string_view::npos)
            found.begin = first.lineEndBefore;
    }
    found.lines = static_cast<std::size_t>(std::count(script.begin() + found.begin, script.begin() + found.end, '\n'));
    return found;
}

bool IsBlank(Kind kind)
{
    return kind == Kind::Blank || kind == Kind::LineEnd || kind == Kind::HashComment || kind == Kind::BracketComment;
}

bool IsString(Kind kind)
{
    return kind == Kind::QuotedString || kind == Kind::MultiLineString;
}

struct Place {
    std::string problem;
    std::size_t at = 0;
};

// Where the block goes in a script without one (see AddToBlock); `lineShift` lines were taken
// out of it at `shiftFrom`, so a problem names the line as the user's script has it.
Place BlockPlace(std::string_view rest, std::size_t shiftFrom, std::size_t lineShift)
{
    std::vector<Piece> pieces;
    SieveScanner scanner(rest);
    for (Piece piece; scanner.Next(piece);)
        pieces.push_back(piece);
    if (!scanner.Problem().empty())
        return {scanner.Problem()};
    const auto lineOf = [&](const Piece& piece) { return piece.line + (piece.begin >= shiftFrom ? lineShift : 0); };
    const auto sign = [&](std::size_t i, std::string_view text) {
        return i < pieces.size() && pieces[i].kind == Kind::Other && Text(rest, pieces[i]) == text;
    };
    const auto skipBlanks = [&](std::size_t i) {
        while (i < pieces.size() && IsBlank(pieces[i].kind))
            ++i;
        return i;
    };
    const auto string = [&](std::size_t i) { return i < pieces.size() && IsString(pieces[i].kind); };

    Place place;
    const Piece* sameLine = nullptr; // what follows the last require on its line, other than comments
    for (std::size_t i = skipBlanks(0);
         i < pieces.size() && pieces[i].kind == Kind::Identifier &&
         platform::ansi::AsciiLower(Text(rest, pieces[i])) == "require";
         i = skipBlanks(i)) {
        const std::size_t line = lineOf(pieces[i]);
        const std::string notAList = AtLine(line, "the require command names no string or list of strings");
        i = skipBlanks(i + 1);
        if (sign(i, "[")) {
            do {
                i = skipBlanks(i + 1);
                if (!string(i))
                    return {notAList};
                i = skipBlanks(i + 1);
            } while (sign(i, ","));
            if (!sign(i, "]"))
                return {notAList};
        } else if (!string(i)) {
            return {notAList};
        }
        i = skipBlanks(i + 1);
        if (!sign(i, ";"))
            return {AtLine(line, "the require command does not end with \";\"")};
        sameLine = nullptr;
        for (++i; i < pieces.size() && pieces[i].kind != Kind::LineEnd && IsBlank(pieces[i].kind);)
            ++i;
        if (i == pieces.size())
            place.at = rest.size();
        else if (pieces[i].kind == Kind::LineEnd)
            place.at = pieces[i].end;
        else
            sameLine = &pieces[i];
    }
    if (sameLine != nullptr)
        return {AtLine(lineOf(*sameLine), "another command follows the last require command before its line ends")};
    return place;
}

std::string LineEnd(const std::string& script)
{
    // A script keeps its own line ends; Sieve's own are CR LF.
    if (script.find('\n') != std::string::npos && script.find("\r\n") == std::string::npos)
        return "\n";
    return "\r\n";
}

std::string ListText(const std::vector<std::string>& addresses)
{
    std::string list;
    for (const std::string& address : addresses)
        list += (list.empty() ? "" : ", ") + SieveQuoted(address);
    return list;
}

std::string BlockText(const std::vector<std::string>& addresses, const std::string& eol)
{
    std::string text = std::string(kBlockBegin) + eol + std::string(kListHead) + ListText(addresses) +
                       std::string(kListTail) + eol;
    for (const std::string_view line : kBodyTail)
        text += std::string(line) + eol;
    return text + kBlockEnd + eol;
}

} // namespace

std::string SieveQuoted(const std::string& text)
{
    // A script's strings escape as a mail header's quoted-strings do.
    return mime::QuotedString(text);
}

std::string AddressProblem(const std::string& address)
{
    if (address.empty())
        return "The address is empty";
    if (!platform::ansi::IsUtf8(address))
        return "The address is not UTF-8 text";
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "The address holds a control character";
    }
    return {};
}

BlockSplit SplitBlock(const std::string& script)
{
    Found found = FindBlock(script);
    BlockSplit split;
    if (!found.problem.empty()) {
        split.problem = std::move(found.problem);
        return split;
    }
    split.rest = script.substr(0, found.begin) + script.substr(found.end);
    split.banned = std::move(found.banned);
    return split;
}

std::vector<std::string> BannedAddresses(const std::string& script)
{
    return FindBlock(script).banned;
}

BanEdit AddToBlock(const std::string& script, const std::vector<std::string>& addresses)
{
    BanEdit edit;
    edit.script = script;
    const Found found = FindBlock(script);
    if (!found.problem.empty()) {
        edit.problem = found.problem;
        return edit;
    }
    const std::string rest = script.substr(0, found.begin) + script.substr(found.end);
    const Place place = BlockPlace(rest, found.begin, found.lines);
    if (!place.problem.empty()) {
        edit.problem = place.problem;
        return edit;
    }
    std::vector<std::string> banned = found.banned;
    for (const std::string& address : addresses) {
        if (Listed(banned, address))
            continue;
        banned.push_back(address);
        edit.added.push_back(address);
    }
    if (edit.added.empty())
        return edit;
    const std::string eol = LineEnd(script);
    std::string block = BlockText(banned, eol);
    if (place.at > 0 && rest[place.at - 1] != '\n') {
        // The end of a script without a final line end: the block begins a line of its own
        // there and, ending the script, keeps it without one. A lone CR at the end would
        // join an LF of the block into one line end; after it the block's line end is CR LF.
        block.resize(block.size() - eol.size());
        block.insert(0, rest.back() == '\r' ? "\r\n" : eol);
    }
    edit.script = rest.substr(0, place.at) + block + rest.substr(place.at);
    return edit;
}

UnbanEdit RemoveFromBlock(const std::string& script, const std::vector<std::string>& addresses)
{
    UnbanEdit edit;
    edit.script = script;
    const Found found = FindBlock(script);
    if (!found.problem.empty()) {
        edit.problem = found.problem;
        return edit;
    }
    std::vector<std::string> kept;
    for (const std::string& banned : found.banned)
        (Listed(addresses, banned) ? edit.removed : kept).push_back(banned);
    for (const std::string& address : addresses)
        if (!Listed(found.banned, address) && !Listed(edit.absent, address))
            edit.absent.push_back(address);
    if (edit.removed.empty())
        return edit;
    if (kept.empty()) {
        // The block with the line end it brought: the user's bytes as they were before it.
        edit.script = script.substr(0, found.begin) + script.substr(found.end);
        return edit;
    }
    // Only the list changes, so every other byte of the block stays as it stood.
    edit.script = script.substr(0, found.listBegin) + ListText(kept) + script.substr(found.listEnd);
    return edit;
}

} // namespace mail::sieve
