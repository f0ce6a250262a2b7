#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace platform::ui {

// A window's placement, as the settings storage keeps it: flags, show command, the minimized
// and maximized positions, and the normal rectangle (right and bottom exclusive). The
// rectangle is the window's client area: on X11 the frame belongs to the window manager and
// is not known until the window is mapped, while the client area places a window exactly.
struct WindowPlacement {
    int flags = 0;
    int showCmd = 1;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The placement of a top-level window now. Qt keeps no minimized or maximized position, so
// those come from `remembered`.
WindowPlacement GetWindowPlacement(const QWidget& window, const WindowPlacement& remembered);

// Moves the window to the rectangle's left and top; it keeps its own size.
void ApplyWindowPosition(QWidget& window, const WindowPlacement& placement);

// "%d,%d,%d,%d".
std::string FormatFour(int a, int b, int c, int d);

// The first four numbers of a text whose numbers are separated by runs of commas or spaces; a
// number that is missing or invalid takes its default.
void ParseFour(std::string_view text, int (&values)[4]);

// A decimal number, or a hexadecimal one after "0x". False when the text is neither.
bool ParseInteger(std::string_view text, int& value);

} // namespace platform::ui
