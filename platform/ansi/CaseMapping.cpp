// The case tables of the project's own Unicode data, so that nothing that compares names loads
// a library for it.
#include "platform/ansi/CaseMapping.h"

#include "platform/ansi/CaseTables.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <span>

namespace platform::ansi::backend {
namespace {

using case_tables::CaseRun;

// As in Windows' tables, a character beyond the sixteen-bit ones keeps its case.
char32_t Mapped(std::span<const CaseRun> runs, char32_t c)
{
    if (c > 0xFFFF)
        return c;
    const auto run = std::ranges::lower_bound(runs, c, {}, [](const CaseRun& r) { return char32_t{r.last}; });
    if (run == runs.end() || c < run->first || (c - run->first) % run->stride != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

std::string EachMapped(std::string_view utf8, std::span<const CaseRun> runs)
{
    std::string mapped;
    mapped.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8, at);
        AppendUtf8(mapped, Mapped(runs, DecodeUtf8(utf8, at, length)));
        at += length;
    }
    return mapped;
}

} // namespace

std::string FoldEachCharacter(std::string_view utf8)
{
    return EachMapped(utf8, case_tables::kCapitalOfFolded);
}

std::string LowerEachCharacter(std::string_view utf8)
{
    return EachMapped(utf8, case_tables::kLower);
}

} // namespace platform::ansi::backend
