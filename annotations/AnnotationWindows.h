#pragma once
// What the notes navigator and the mark palette share: reading the number box
// and the place of their first opening in a run.
#include <QString>
#include <QtGlobal>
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

// The place (twips) of a window of `width` x `height` pixels opened for the
// first time in a run: left of the main window's toolbar button 19, its
// bottom 20 twips above the main window's bottom.
struct TwipsPlace {
    long left = 0;
    long top = 0;
};
TwipsPlace FirstPlaceBesideButton19(int width, int height);

// Moves `form` (`width` x `height` pixels) to its place of this run, `left`
// and `top` in twips; both 0 (the first opening) choose the place beside
// button 19 and store it. The form's face then has the form's size.
void PlaceWindow(platform::SkinForm& form, qint32& left, qint32& top, int width, int height);

// The number box of both windows: Verdana 9.75, no frame, centred, on the
// windows' grey-blue, empty and hidden until a list is shown. It takes digits
// and backspace, drops every other key, and runs `onEnter` for Enter.
std::unique_ptr<platform::TextBox> MakeNumberBox(platform::SkinForm& form, std::function<void()> onEnter);

}  // namespace annotation_windows
