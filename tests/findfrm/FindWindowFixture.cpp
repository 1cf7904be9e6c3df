/*
 * Drives the search window in-process and reads back both its state and its painted pixels. SetUp
 * builds the data, the reset search state, the fonts and the drawing surface that the window
 * relies on, and TearDown takes them apart with the window going first. In between, a test calls
 * Open and then sends synthetic events, which are handled before each call returns, so results can
 * be checked on the next line. State lives in program-wide globals such as MainBas, FindBas and
 * VersionBas, which is why both ends reset parts of it.
 */
#include "tests/findfrm/FindWindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "search/FindFrm.h"
#include "search/FindView.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/VersionBas.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace platform;

namespace findfrm_fixture {

const std::vector<searchfixture::Verse>& KjvVerses() {
    static const std::vector<searchfixture::Verse> verses = {
        {1, 1, "1", "In the beginning God created the heaven and the earth.", ""},
        {1, 1, "2", "And the earth was without form, and void.", ""},
        {19, 23, "1", "The LORD is my shepherd; I shall not want.", ""},
        {40, 5, "9", "Blessed are the peacemakers: for they shall be called the children of God.", ""},
        {43, 3, "16", "For God so loved the world, that he gave his only begotten Son.", ""},
        {62, 4, "8", "He that loveth not knoweth not God; for God is love.", ""},
    };
    return verses;
}

// Counts verses, not occurrences, and matches inside longer words: "love" gives 2, one for "loved"
// in book 43 and one for the verse in book 62 that holds both "loveth" and "love".
int VersesHolding(const QString& word) {
    int count = 0;
    for (const auto& verse : KjvVerses()) count += verse.content.contains(word, Qt::CaseInsensitive) ? 1 : 0;
    return count;
}

QPoint Centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
QPoint Centre(const TickItem& item) { return QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2); }

namespace {

// The table is left without rows; MainDb must already be open.
void AddVerseSumTable(dao::Database& db, const QString& table) {
    db.CreateTable(table, {{"chpkey", dao::FieldType::Text}, {"versesum", dao::FieldType::Long}});
    db.CreateIndex(table, {"primarykey", {"chpkey"}, true});
}

// `held` is the button state after the event, as Qt defines it: it includes the left button on a
// press and is empty on its release. A failed assertion leaves only this helper, so the calling
// test runs on.
void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* w = FindFrm::Form();
    ASSERT_NE(w, nullptr) << "the search window is not loaded";
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace

void FindWindow::SetUp() {
    data = std::make_unique<searchfixture::SearchData>();
    data->OpenMainDb(true);
    AddVerseSumTable(*MainBas().MainDb, "VerseSum_kjv");
    AddVerseSumTable(*MainBas().MainDb, "VerseSum_cunp");
    data->WriteVersion(searchfixture::kEnglish, KjvVerses());
    // Book names are indexed from 1, so book 3 becomes "卷3", converted to the program's own text
    // encoding.
    for (int book = 1; book <= 66; ++book) BibleBas().VolGbSimName[book] = codepage::ToProgramText(QString("卷%1").arg(book));
    FindBas().CurFindRec = 0;
    FindFrm::ResetFindFrmForTests();
    ResetFindViewForTests();
    CreateTextFonts();
    MemSurfaceState& m = MemSurface();
    m.MemDC = CreateCompatibleDC();
    SelectObject(m.MemDC, CreateCompatibleBitmap(1600, 1200));
    // Needs CreateTextFonts to have run, and the memory DC to exist.
    SelectObject(m.MemDC, ProgramFonts().FontText);
}

void FindWindow::TearDown() {
    if (FindFrm::IsLoaded()) FindFrm::Unload();
    // Deferred deletes normally wait for an event loop, which is not running here; flushing them
    // destroys a closed window before the surface and fonts go.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MemSurfaceState& m = MemSurface();
    DeleteDC(m.MemDC);
    // Clears the stored handle, so the next test cannot pick up the deleted DC.
    m = MemSurfaceState();
    DeleteFonts();
    MainBas().BusyFlag = 0;
    data.reset();
}

void FindWindow::AddHistoryRow(int id, const QString& condition, const QString& version, const QString& selFind,
                               const QString& from, const QString& to, const QString& date) {
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("id") = id;
    rs->Fields("condition") = condition;
    rs->Fields("version") = version;
    rs->Fields("selfind") = selFind;
    rs->Fields("from") = from;
    rs->Fields("to") = to;
    rs->Fields("date") = date;
    rs->Update();
    rs->Close();
}

void FindWindow::Open() {
    // Stands in for the opener, which marks the program busy; the activation sent below must bring
    // the flag back to 0.
    MainBas().BusyFlag = -1;
    FindFrm::Show();
    ASSERT_TRUE(FindFrm::IsLoaded());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0) << "the first activation ends the opener's busy span";
}

void FindWindow::Move(QPoint at) { SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
void FindWindow::Press(QPoint at) { SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
void FindWindow::Release(QPoint at) { SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
void FindWindow::MoveHolding(QPoint at) { SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void FindWindow::Click(QPoint at) {
    Move(at);
    Press(at);
    Release(at);
}

// Each UTF-16 unit goes as one key press with key code 0, so the box has only the event's text to
// go by.
void FindWindow::Type(const QString& text) {
    for (const QChar c : text) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(FindFrm::QueryBox()->Widget(), &event);
    }
}

void FindWindow::KeyToBox(int qtKey, Qt::KeyboardModifiers modifiers) {
    QString text;
    if (qtKey == Qt::Key_Return) text = "\r";
    // Ctrl+C carries character 3 as its text, as a real key press does; keys other than this and
    // Return are sent with empty text.
    if (qtKey == Qt::Key_C && modifiers == Qt::ControlModifier) text = QString(QChar(3));
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(FindFrm::QueryBox()->Widget(), &event);
}

void FindWindow::KeyToWindow(int qtKey, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(FindFrm::Form(), &event);
}

// Compares every pixel with alpha masked off; a picture that fails to load counts as not shown.
bool FindWindow::ShowsPicture(int x, int y, int number) {
    const QImage picture = LoadResPicture(number).convertToFormat(QImage::Format_RGB32);
    const QImage& face = FindFrm::Form()->BackImage();
    if (picture.isNull()) return false;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if ((face.pixel(x + px, y + py) & 0xFFFFFF) != (picture.pixel(px, py) & 0xFFFFFF)) return false;
    return true;
}

QString FindWindow::Ticks() { return SelFindText(); }

// Reads the ticks from the painted face, so a difference from Ticks means state and painting
// disagree. A tick matching neither picture gives "?".
QString FindWindow::TicksShown() {
    QString shown;
    for (int k = 1; k <= kSelFindCount; ++k) {
        const TickItem& item = FindBas().SelFind[k];
        if (ShowsPicture(item.PictX, item.PictY, 582)) shown += '1';
        else if (ShowsPicture(item.PictX, item.PictY, 581)) shown += '0';
        else shown += '?';
    }
    return shown;
}

// `ticks` needs at least kSelFindCount characters; "001..." ticks only SelFind[3] among the first
// three. This changes the state without repainting.
void FindWindow::SetTicks(const QString& ticks) {
    for (int k = 1; k <= kSelFindCount; ++k) FindBas().SelFind[k].Ticked = ticks[k - 1] == '1' ? -1 : 0;
}

QStringList FindWindow::ChosenVersions() {
    QStringList ids;
    const VersionBasState& v = VersionBas();
    // Ticked is stored as -1, and the identifiers come out in table order.
    for (int i = 1; i <= v.VersionCount; ++i)
        if (v.VersionTable[i].FindChecked == -1) ids << v.VersionTable[i].Id;
    return ids;
}

// The right and bottom edges are excluded, so an empty box gives false.
bool FindWindow::BoxHasText(const RECT& box) {
    const QImage& face = FindFrm::Form()->BackImage();
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if ((face.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
}

}  // namespace findfrm_fixture
