#pragma once
// The real main window, headless, over two small versions laid out verse by
// verse: 1 "kjv" (a cross reference in book 1, 1:2 to 1:2:3) and 2 "gnt"
// (kinds "BIBLE" and "INTRO"), driven by synthetic mouse events at the
// rectangles the panes keep.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"
#include "platform/Gdi.h"
#include "tests/common/MainWindowFixture.h"

#include <QPoint>
#include <functional>

namespace fixture {

// Writes a version database like WriteVersionDb, with `marks` (TagMarkText)
// on verse 2 of chapter 1 of book 1.
void WriteVersionDbWithMarks(const QString& path, const VersionDbContent& content, const QString& marks);

class InputTest : public PaneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window with the settings written so far and waits until idle.
    void ShowAndActivate();
    // Every book has one chapter but book 1 (three chapters) and book 66 (two),
    // so that the chapter steps cross books as the real table does.
    void UseSmallBookTable();
    // A press and a release of `button` at a client point of the main window.
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    // A point strictly inside a rectangle.
    static QPoint Centre(const platform::RECT& r);
    static QPoint Centre(const ShortRect& r);
    // Clicks title arrow `arrow` of the pane at `position`. The hover keeps
    // the mark of the arrow under the pointer; until the hover handler is
    // built the test sets that mark itself.
    void ClickTitleArrow(int position, int arrow);
    // Where each shown pane stands: "position:record version book:chapter top".
    static QStringList View();
    // Lets queued events run.
    static void Pump();
};

}  // namespace fixture
