#pragma once

// A seam for tests: makes one step of the file layer fail with a chosen errno, so that the
// paths a full disk or a failing device would take can be shown on any machine. Every system
// call of the file layer that can fail passes through here first.
namespace platform::files::faults {

enum class Step {
    Open,            // opening a file
    Lock,            // taking its locks
    Stat,            // asking its size or state
    Read,            // one read from it
    Truncate,        // cutting it
    Append,          // one append to an open file
    Flush,           // flushing an open file to disk
    Close,           // closing it
    CreateTemporary, // creating the temporary file of an atomic write
    WriteTemporary,  // writing a piece of its content
    FlushTemporary,  // flushing it to disk
    Rename,          // renaming it over the old file
    Note,            // writing the note of a change of a file's end
    Any,             // in Inject only: whichever step comes
};

// The (skip + 1)-th time `step` runs from now on, it fails with `error`; every other call
// runs as usual. With Step::Any, the (skip + 1)-th step of any kind fails, which lets a test
// fail each call of an operation in turn.
void Inject(Step step, int error, int skip = 0);
void Clear();
// True while an injected fault has not been taken yet.
bool Pending();

// Called by the file layer: the errno to fail with at this step, or 0 to go on.
int Take(Step step);

} // namespace platform::files::faults
