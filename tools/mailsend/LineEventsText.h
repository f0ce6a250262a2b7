#pragma once

#include "mail/Inetmail/LineEvents.h"

#include <cstddef>

// The lines that mailsend prints for a run of an attachment's line events: the same bytes as
// WriteEventLine gives each event of the run (EventLine.h), made in one pass.
namespace tools::mailsend {

// The most bytes that the run's lines take, with the slack that their sixteen-byte steps may
// store past their end.
std::size_t LineEventsRoom(const mail::EncodedLineEvents& run);
// Writes the run's lines at `at`, which has LineEventsRoom bytes; returns the end of the last.
char* WriteLineEvents(char* at, const mail::EncodedLineEvents& run);

} // namespace tools::mailsend
