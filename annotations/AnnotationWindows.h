#pragma once
// What the notes navigator and the mark palette share: their number box and
// reading it.
#include <QString>
#include <climits>
#include <functional>
#include <memory>

namespace platform {
class SkinForm;
class TextBox;
}  // namespace platform

namespace annotation_windows {

// The leading digits of a number box's text as a number (0 for none); a
// number too large for an int gives INT_MAX, never a wrapped value.
inline int TypedNumber(const QString& text) {
    long long value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = value * 10 + (c.unicode() - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return int(value);
}

// The number box of both windows: Verdana 9.75, no frame, centred, on the
// windows' grey-blue, empty and hidden until a list is shown. It takes digits,
// backspace and Ctrl+A (select all), drops every other key, and runs
// `onEnter` for Enter.
std::unique_ptr<platform::TextBox> MakeNumberBox(platform::SkinForm& form, std::function<void()> onEnter);

}  // namespace annotation_windows
