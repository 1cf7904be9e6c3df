/*
 * Prepares the state the commentary pop-up reads, so that tests can run it without a main window:
 * module state is reset, then a memory surface, pens, fonts, interface texts and one pane are set
 * up. A test adds entries to pane 1, then either lays one out without a window or opens the
 * pop-up; both ways name the marker in the shared CommentBas state. The layout is read back from
 * that state as line texts, or as pixels grabbed from the window and compared with separately
 * drawn text.
 */
#include "tests/comment/CommentFixture.h"

#include "platform/Gdi.h"

#include "mainwindow/MainFrm.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "navigation/MenuFrm.h"
#include "panes/ParseBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/TextTables.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QWidget>

namespace commenttest {

using namespace platform;

void CommentTest::SetUp() {
    fixture::ResetProgramState(config.path() + "/");
    ResetCommentBasForTests();
    ResetCommentPopUpForTests();
    ResetWindowBasForTests();
    ResetParseBasForTests();
    MemSurfaceState& m = MemSurface();
    m.MemDC = CreateCompatibleDC(0);
    SelectObject(m.MemDC, CreateCompatibleBitmap(m.MemDC, 1200, 900));
    m.PenBlack = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m.PenBlue = CreatePen(PS_SOLID, 1, RGB(23, 119, 249));
    m.PenDotted = CreatePen(PS_DOT, 1, RGB(110, 76, 4));
    CreateTextFonts();
    QStringList texts;
    // Texts 0 to 170 exist and name their own index, "Item 12" for 12, so a text taken from a
    // wrong index shows in a failure.
    for (int i = 0; i <= 170; ++i) texts << QString("Item %1").arg(i);
    texts[141] = "Copy <S>all</S> text";
    texts[143] = "Open in the viewer";
    TextTables().UiStrings = texts;
    WindowBasState& w = WindowBas();
    w.WinCount = 1;
    w.FirstWin = 1;
    WindowRec& r = PaneAt(1);
    r.LineHeight = 20;
    r.Chinese = 0;
    MainBas().BusyFlag = 0;
}

void CommentTest::TearDown() {
    if (CommentFrm::IsLoaded()) CommentFrm::Unload();
    QApplication::processEvents();
    // processEvents outside an event loop leaves deleteLater requests waiting, so they are
    // delivered here, before the state and fonts go.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetCommentBasForTests();
    ResetCommentPopUpForTests();
    DeleteFonts();
    MemSurfaceState& m = MemSurface();
    DeleteDC(m.MemDC);
    m = MemSurfaceState();
    ResetWindowBasForTests();
    MainBas().BusyFlag = 0;
}

void CommentTest::AddEntry(const QString& key, const QString& content, const QString& tagMarks) {
    WindowRec& r = PaneAt(1);
    r.CommentRefs.push_back(CommentRef{key, content, tagMarks});
    // The highest index rather than the number of elements: two elements give 1.
    r.CommentRefCount = int(r.CommentRefs.size()) - 1;
}

void CommentTest::Fill(const QString& key) {
    CommentBasState& s = CommentBas();
    InitCommentRes();
    s.CommentWin = 1;
    s.CommentHotSpot = "C1-" + key;
    CommentFrm::SetComment();
}

void CommentTest::Open(const QString& key, QPoint spot) {
    CommentBasState& s = CommentBas();
    MainBas().BusyFlag = -1;
    s.CommentWin = 1;
    s.CommentHotSpot = "C1-" + key;
    s.CommentSpot = spot;
    CommentFrm::Show();
    QApplication::processEvents();
}

QStringList CommentTest::Lines() {
    const CommentLayoutRec& c = CommentBas().CommentLayout;
    QStringList out;
    for (qint32 n = 1; n <= c.TextLineCount; ++n) {
        QString text;
        // The range includes LastWord; a line whose last piece lies before its first yields an
        // empty string and keeps its place.
        for (qint32 k = c.TextLines[n].FirstWord; k <= c.TextLines[n].LastWord; ++k) text += c.Pieces[k].Text;
        out << text;
    }
    return out;
}

QImage CommentTest::Face() {
    QWidget* w = CommentFrm::Widget();
    return w ? w->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

QImage PartsDrawn(const QStringList& parts, QSize size, int& width) {
    const CommentLayoutRec& c = CommentBas().CommentLayout;
    platform::HDC dc = platform::CreateCompatibleDC();
    const platform::HBITMAP bitmap = platform::CreateCompatibleBitmap(dc, size.width(), size.height());
    platform::SelectObject(dc, bitmap);
    const platform::HBRUSH ground = platform::CreateSolidBrush(c.CommentBkgColor);
    platform::FillRect(dc, platform::RECT{0, 0, size.width(), size.height()}, ground);
    platform::DeleteObject(ground);
    platform::SelectObject(dc, c.PlainFont);
    platform::SetTextColor(dc, c.CommentTextColor);
    platform::SetBkMode(dc, platform::TRANSPARENT);
    width = 0;
    for (const QString& part : parts) {
        platform::TextOut(dc, width, 0, part);
        // The next part starts at the summed widths so far: after parts of 30 and 12 pixels, at
        // 42.
        width += platform::GetTextExtentPoint32(dc, part).cx;
    }
    const QImage drawn = platform::DcImage(dc);
    // The bitmap is still selected into the DC, and GDI does not delete a selected bitmap, so the
    // DC goes first.
    platform::DeleteDC(dc);
    platform::DeleteObject(bitmap);
    return drawn;
}

}  // namespace commenttest
