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
// The most room that any label of the window's own (not of its children) needs, and at least
// `least`: the width of a column of labels.
int LabelsRoom(const QWidget& window, int least);

} // namespace platform::ui
