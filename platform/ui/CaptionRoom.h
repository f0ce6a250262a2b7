#pragma once

class QAbstractButton;
class QLabel;
class QWidget;

namespace platform::ui {

// The width a control needs to show its whole caption in its style and font: the text (with
// its mnemonic's underline, without the "&"), and what the style puts beside it (a check box's
// box and spacing, a button's margins and picture). Not a size hint, which adds the style's
// wishes for a pleasing size on top.
int CaptionRoom(const QLabel& label);
int CaptionRoom(const QAbstractButton& button);
// The height a one-line control (an edit box, a box with a browse button, a drop-down list, a
// push button, a check box) needs to show its line of text whole in its style and font: the
// font's line, the button's picture, and what the style draws around them. Again not the size
// hint, whose style may ask for half as much again for looks alone.
int LineRoom(const QWidget& control);
// The most room that any label of the window's own (not of its children) needs, and at least
// `least`: the width of a column of labels.
int LabelsRoom(const QWidget& window, int least);

} // namespace platform::ui
