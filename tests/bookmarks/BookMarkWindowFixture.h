#pragma once
// The bookmark window over the real main window, headless: one pane of a
// long "kjv" (so that it scrolls), table "BookMark" in the main database, and
// synthetic mouse and key events sent to the bookmark window.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/UndoBas.h"

#include <QImage>
#include <QPoint>

namespace bookmarks_fixture {

class BookMarkWindowTest : public fixture::InputTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window shown and idle, with the UI texts the window measures.
    void StartMain();
    // Shows the bookmark window and lets its first activation make the program idle.
    void Open();
    // A row straight into the table; the content is the view given.
    qint32 InsertView(const QString& title, const UndoSnapshot& view, const QString& date = "01/02/2026 03:04");

    static QPoint ButtonCentre(int button);
    // The centre of the drawn row of list line `line`; (-1, -1) when not drawn.
    static QPoint RowCentre(int line);
    static void Move(QPoint at);
    static void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    static void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    static void Click(QPoint at);
    // A click and the double click that follows it; in the title strip only
    // the double click, as a click there starts a move of the window.
    static void DoubleClick(QPoint at, bool withClick = true);
    static void Key(int qtKey);
    static void MainKey(int qtKey);
    static QImage Face();
};

}  // namespace bookmarks_fixture
