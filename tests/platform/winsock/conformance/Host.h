#pragma once

// Which sockets library the conformance table meets: Wine's departs from the documented
// interface in known ways.
namespace conformance {

bool UnderWine();

} // namespace conformance
