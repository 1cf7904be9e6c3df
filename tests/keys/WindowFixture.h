#pragma once
// The real main window, loaded headless on a small version database, with
// synthetic key and mouse events.
#include "tests/panes_set/PaneFixture.h"

#include <Qt>

class QWidget;

namespace keystest {

class WindowTest : public fixture::PaneTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads and activates the window; `settings` are written first.
    void ShowAndActivate(const QList<QPair<QString, QString>>& settings = {});
    QWidget* Window() const;
    // A key pressed and released on the window (with Ctrl: the control character too).
    void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A mouse event on the window at client (x, y).
    void Mouse(int type, int x, int y, Qt::MouseButtons held);
};

}  // namespace keystest
