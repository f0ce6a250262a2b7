#pragma once

// A seam for tests: makes one step of the file layer fail with a chosen errno, so that the
// paths a full disk or a failing device would take can be shown on any machine.
namespace platform::files::faults {

enum class Step {
    CreateTemporary, // creating the temporary file of an atomic write
    WriteTemporary,  // writing its content
    FlushTemporary,  // flushing it to disk
    Rename,          // renaming it over the old file
    Append,          // one append to an open file
};

// The (skip + 1)-th time `step` runs from now on, it fails with `error`; every other call
// runs as usual.
void Inject(Step step, int error, int skip = 0);
void Clear();

// Called by the file layer: the errno to fail with at this step, or 0 to go on.
int Take(Step step);

} // namespace platform::files::faults
