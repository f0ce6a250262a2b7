#pragma once

class QWidget;

namespace platform::ui {

// The windows have fixed layouts measured in pixels for the 8-point dialog font at 96 dots per
// inch; desktop fonts are larger, so forms take a font of that pixel height instead.
void UseFormFont(QWidget& form);

} // namespace platform::ui
