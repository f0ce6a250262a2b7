#include "platform/ui/WindowPlacement.h"

#include <QWidget>
#include <charconv>
#include <cstdio>
#include <vector>

namespace platform::ui {

WindowPlacement GetWindowPlacement(const QWidget& window, const WindowPlacement& remembered)
{
    WindowPlacement placement = remembered;
    placement.showCmd = window.isMinimized() ? 2 : window.isMaximized() ? 3 : 1;
    QRect rect = window.isMinimized() || window.isMaximized() ? window.normalGeometry() : window.geometry();
    placement.left = rect.left();
    placement.top = rect.top();
    placement.right = rect.left() + rect.width();
    placement.bottom = rect.top() + rect.height();
    return placement;
}

void ApplyWindowPosition(QWidget& window, const WindowPlacement& placement)
{
    window.setGeometry(placement.left, placement.top, window.width(), window.height());
}

std::string FormatFour(int a, int b, int c, int d)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", a, b, c, d);
    return text;
}

bool ParseInteger(std::string_view text, int& value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end;
}

void ParseFour(std::string_view text, int (&values)[4])
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size() && words.size() < 4) {
        while (i < text.size() && (text[i] == ',' || text[i] == ' '))
            ++i;
        std::size_t start = i;
        while (i < text.size() && text[i] != ',' && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    for (std::size_t n = 0; n < words.size(); ++n) {
        int value = 0;
        if (ParseInteger(words[n], value))
            values[n] = value;
    }
}

} // namespace platform::ui
