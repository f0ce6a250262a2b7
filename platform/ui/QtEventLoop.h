#pragma once

// Runs the message layer on Qt's event loop, so that messages, timers and watched descriptors
// are served in every loop Qt runs, a modal dialog's nested one included. Call once a
// QCoreApplication exists, before the first window; later calls change nothing.
namespace platform::ui {

void UseQtEventLoop();

} // namespace platform::ui
