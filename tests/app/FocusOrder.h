#pragma once

#include <QWidget>
#include <vector>

namespace testsupport {

// The object names of the widgets that Tab visits, starting at `first`, until the chain comes
// back to it.
inline std::vector<QString> FocusOrder(QWidget* first)
{
    std::vector<QString> names;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names.push_back(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first && names.size() < 50);
    return names;
}

} // namespace testsupport
