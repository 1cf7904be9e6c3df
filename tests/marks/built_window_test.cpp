// End to end on a private copy of the built data: the real main window with
// two panes on KJV John 3, driven by synthetic moves, presses, releases and
// keys. A mark made in one pane shows at once in the other, in either layout;
// a mark made in the other keeps the first; after quitting and starting again
// the table and both panes hold both. A selection dragged to the margin
// before a verse's number outlives a splitter drag and takes a mark that
// shows.
#include "annotations/ColorBas.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/MarkList.h"
#include "mainwindow/MainFrm.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>
#include <optional>

namespace {


// ---- What a user does -------------------------------------------------------

void SendTo(QWidget* to, QEvent::Type type, QPoint windowPoint, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPoint local = to->mapFrom(MainFrm::Widget(), windowPoint);
    QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
    QApplication::processEvents();
}

// The control under a client point of the main window (the window where none is).
QWidget* ControlAt(QPoint p) {
    QWidget* control = MainFrm::Widget()->childAt(p);
    return control ? control : MainFrm::Widget();
}

void Move(QPoint p) { SendTo(ControlAt(p), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

// The pointer comes onto a point, the left button goes down there and up at
// `to`; the control pressed gets every event until the release.
void Drag(QPoint from, QPoint to) {
    Move(from);
    QWidget* pressed = ControlAt(from);
    SendTo(pressed, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    if (from != to) {
        SendTo(pressed, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        SendTo(pressed, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    SendTo(pressed, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void Click(QPoint p) { Drag(p, p); }

// The mark button of the bottom bar.
void PressMarkButton() {
    ASSERT_TRUE(MainFrm::ImgButnVisible(13));
    Click(MainFrm::ImgButnRect(13).center());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

void Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(MainFrm::Widget(), &event);
    QApplication::processEvents();
}

// ---- Where things are ---------------------------------------------------------

// A point on display line `line` of the pane at x (text-area pixels).
QPoint LinePoint(const WindowRec& r, qint32 line, int x) {
    const int top = (line - r.Scroll.Value) * (r.LineHeight + r.LineSpacing);
    return {r.TextRect.X + x, r.TextRect.Y + top + r.LineHeight / 2};
}

bool Drawn(const WindowRec& r, qint32 line) { return line >= r.FirstDrawnLine && line <= r.LastDrawnLine; }

qint32 LineOfWord(const WindowRec& r, qint32 word) {
    for (qint32 line = 1; line <= r.LineCount; ++line)
        if (r.Lines[line].FirstWord <= word && word <= r.Lines[line].LastWord) return line;
    return 0;
}

// The number word of a verse (verse and paragraph layout alike); 0 when none.
qint32 NumberWord(const WindowRec& r, int verse) {
    for (qint32 w = 1; w <= r.WordCount; ++w)
        if (r.Words[w].Tags.split(',').contains("VERSE") && r.Words[w].Text == QString::number(verse)) return w;
    return 0;
}

// Drags over the three words after a verse's number in a pane.
void SelectWordsOfVerse(int position, int verse) {
    const WindowRec& r = PaneAt(position);
    const qint32 number = NumberWord(r, verse);
    ASSERT_GT(number, 0) << "verse " << verse << " in pane " << position;
    ASSERT_LE(number + 3, r.WordCount);
    const WordEntry& first = r.Words[number + 1];
    const WordEntry& last = r.Words[number + 3];
    const qint32 firstLine = LineOfWord(r, number + 1), lastLine = LineOfWord(r, number + 3);
    ASSERT_TRUE(Drawn(r, firstLine) && Drawn(r, lastLine)) << "verse " << verse << " in pane " << position;
    Drag(LinePoint(r, firstLine, first.X + 1), LinePoint(r, lastLine, last.X + last.Width - 1));
    ASSERT_EQ(WindowBas().CurSelection.Win, position) << "the drag made a selection";
}

// Pixels of a colour within a pane's rectangle on the screen.
int PixelsInPane(int position, platform::COLORREF colour) {
    const QImage image = MainFrm::Widget()->grab().toImage();
    const QRgb want = qRgb(platform::GetRValue(colour), platform::GetGValue(colour), platform::GetBValue(colour));
    const WindowRec& r = PaneAt(position);
    int n = 0;
    for (int y = r.Top; y < r.Top + r.Height && y < image.height(); ++y)
        for (int x = r.Left; x < r.Left + r.Width && x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
    return n;
}

// The chapter's rows of table "MarkColor" as "status range colour", in the order read.
QStringList StoredMarks() {
    QStringList rows;
    auto query = MainBas().MainDb->CreateQueryDef(
        "", "select * from MarkColor where nature=\"BIBLE\" and volume=43 and chapter=3 and version=\"kjv\"");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        rows << QString("%1 %2 %3")
                    .arg(rs->Fields("status").Long())
                    .arg(rs->Fields("markarea").Text())
                    .arg(rs->Fields("color").Long());
    rs->Close();
    query->Close();
    return rows;
}

QStringList OfStatus(const QStringList& rows, int status) {
    return rows.filter(QRegularExpression(QString("^%1 ").arg(status)));
}

QString Flag(bool on) { return on ? "True" : "False"; }

class BuiltDataMarks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        InstallFresh();
    }
    // A fresh copy of the data and fresh settings.
    void InstallFresh() {
        data.reset();
        data.emplace();
        ASSERT_TRUE(data->Install());
    }
    void TearDown() override {
        if (MarkColorFrm::IsLoaded()) MarkColorFrm::Unload();
        fixture::UnloadMainWindow();
    }

    // Two unlinked panes on KJV John 3 from `verse`, each in its layout.
    void StartTwoPanes(bool paragraphs1, bool paragraphs2, int verse) {
        const QString code = QString("43:3:%1").arg(verse);
        data->Start({{"DisplayMode", "2"}, {"WinClosed2", "False"},
                    {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", code}, {"ParaghFlag3_1", Flag(paragraphs1)},
                    {"Version2", QString::number(fixture::kBuiltKjv)}, {"Code2", code}, {"ParaghFlag3_2", Flag(paragraphs2)},
                    {"LockFlag1", "False"}, {"LockFlag2", "False"}, {"CurMarkColor", "4"}});
        ASSERT_EQ(WindowBas().WinCount, 2);
        ASSERT_EQ(VersionBas().VersionTable[fixture::kBuiltKjv].Id, "kjv");
        ASSERT_EQ(PaneAt(1).ParaghFlag != 0, paragraphs1);
        ASSERT_EQ(PaneAt(2).ParaghFlag != 0, paragraphs2);
    }
    // Esc in the main window with nothing open quits; the next run reads the
    // settings that one wrote.
    void QuitAndStartAgain() {
        Key(Qt::Key_Escape);
        ASSERT_FALSE(MainFrm::IsLoaded()) << "Esc with nothing open quits";
        fixture::UnloadMainWindow();
        fixture::ResetProgramState(data->Config());
        data->Start({});
    }
    static platform::COLORREF Colour() { return ColorBas().MarkColors[size_t(ColorBas().CurMarkColor)]; }

    std::optional<fixture::BuiltDataWindow> data;
};

// ---- Two panes on one chapter --------------------------------------------------

TEST_F(BuiltDataMarks, AMarkMadeInOnePaneShowsInTheOtherAndNoStoreDropsIt) {
    struct Case {
        bool paragraphs1, paragraphs2;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(QString("layouts %1 %2").arg(c.paragraphs1).arg(c.paragraphs2).toStdString());
        InstallFresh();
        StartTwoPanes(c.paragraphs1, c.paragraphs2, 14);
        const platform::COLORREF colour = Colour();
        ASSERT_TRUE(StoredMarks().isEmpty());
        const int before1 = PixelsInPane(1, colour), before2 = PixelsInPane(2, colour);

        SelectWordsOfVerse(1, 14);
        PressMarkButton();
        ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
        EXPECT_EQ(PaneAt(2).ColorMarkCount, 1) << "the other pane on the chapter holds the new mark";
        EXPECT_GT(PaneAt(2).ColorMarks[1].StartLine, 0);
        const int once2 = PixelsInPane(2, colour);
        EXPECT_GT(once2, before2) << "and shows it at once";

        SelectWordsOfVerse(2, 15);
        PressMarkButton();
        EXPECT_EQ(PaneAt(2).ColorMarkCount, 2) << "the mark of pane 1 is kept";
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 2);
        EXPECT_GT(PixelsInPane(1, colour), before1);
        EXPECT_GT(PixelsInPane(2, colour), once2);
        const QStringList stored = StoredMarks();
        EXPECT_EQ(OfStatus(stored, 1).size(), 2) << stored.join("; ").toStdString();
        EXPECT_EQ(OfStatus(stored, 2).size(), 2) << stored.join("; ").toStdString();

        QuitAndStartAgain();
        EXPECT_EQ(StoredMarks(), stored);
        ASSERT_EQ(PaneAt(1).ColorMarkCount, 2);
        ASSERT_EQ(PaneAt(2).ColorMarkCount, 2);
        for (int position : {1, 2}) {
            EXPECT_GT(PaneAt(position).ColorMarks[1].StartLine, 0) << "pane " << position;
            EXPECT_GT(PaneAt(position).ColorMarks[2].StartLine, 0) << "pane " << position;
        }
        EXPECT_GT(PixelsInPane(1, colour), before1);
        EXPECT_GT(PixelsInPane(2, colour), before2);
        fixture::UnloadMainWindow();
    }
}

// ---- Damaged rows ------------------------------------------------------------------------

// Appends a row of John 3 of the KJV to table "MarkColor", as another program
// (or a damaged file) might have left it.
void InsertStoredMark(const QString& range, platform::COLORREF colour, int status) {
    auto rs = MainBas().MainDb->OpenRecordset("MarkColor", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("Nature") = QString("BIBLE");
    rs->Fields("Volume") = 43;
    rs->Fields("Chapter") = 3;
    rs->Fields("Version") = QString("kjv");
    rs->Fields("MarkArea") = range;
    rs->Fields("Color") = qint64(colour);
    rs->Fields("status") = status;
    rs->Update();
    rs->Close();
}

TEST_F(BuiltDataMarks, ADamagedRangeIsKeptAsStoredAndNeverDrawnElsewhere) {
    struct Case {
        const char* range;
        int status;
        bool paragraphs;  // the layout of the pane that makes the next mark
    };
    const Case cases[] = {
        {"1:0-1,30000000:0-1", 1, false},  // rows far past the chapter's 36 verses
        {"1:0-1,2147483647:0-1", 1, false},
        {"5:2147483647-2147483647", 1, false},
        {"1:0-1,2147483647:0-1", 3, false},  // a title piece carried into the paragraph layout
        {"1:0-1,2147483647:0-1", 2, true},   // a paragraph mark cut for the verse layout
        {"2:0-1,1:0-1", 2, true},            // rows the wrong way round
    };
    const platform::COLORREF damaged = platform::RGB(201, 17, 133);  // no palette colour
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 status %2").arg(c.range).arg(c.status).toStdString());
        InstallFresh();
        StartTwoPanes(c.paragraphs, !c.paragraphs, 14);
        InsertStoredMark(c.range, damaged, c.status);
        QuitAndStartAgain();
        const platform::COLORREF colour = Colour();
        const int before = PixelsInPane(2, colour);  // pane 2 shows the other layout

        SelectWordsOfVerse(1, 14);
        PressMarkButton();
        const QStringList stored = StoredMarks();
        const QString kept = QString("%1 %2 %3").arg(c.status).arg(c.range).arg(damaged);
        EXPECT_TRUE(stored.contains(kept)) << "kept as stored: " << stored.join("; ").toStdString();
        // The new mark, and nothing else, in each layout.
        const int otherStatus = c.paragraphs ? 1 : 2;
        EXPECT_EQ(OfStatus(stored, otherStatus).size(), 1) << stored.join("; ").toStdString();
        EXPECT_EQ(OfStatus(stored, c.paragraphs ? 2 : 1).size(), c.status == (c.paragraphs ? 2 : 1) ? 2 : 1)
            << stored.join("; ").toStdString();
        for (int position : {1, 2}) {
            const WindowRec& r = PaneAt(position);
            for (int i = 1; i <= r.ColorMarkCount; ++i) {
                if (r.ColorMarks[i].Color == damaged) EXPECT_EQ(r.ColorMarks[i].StartLine, 0) << "never placed";
                else EXPECT_GT(r.ColorMarks[i].StartLine, 0) << "pane " << position;
            }
            EXPECT_EQ(PixelsInPane(position, damaged), 0) << "pane " << position;
        }
        EXPECT_GT(PixelsInPane(2, colour), before) << "the other layout shows the new mark";
        fixture::UnloadMainWindow();
    }
}

// The chapter's rows as "status range colour", the colour as the text stored
// (a damaged one too).
QStringList StoredRowsAsText() {
    QStringList rows;
    auto query = MainBas().MainDb->CreateQueryDef(
        "", "select * from MarkColor where nature=\"BIBLE\" and volume=43 and chapter=3 and version=\"kjv\"");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        rows << rs->Fields("status").Text() + " " + rs->Fields("markarea").Text() + " " + rs->Fields("color").Text();
    rs->Close();
    query->Close();
    return rows;
}

// The interface text that says a stored colour mark is damaged.
constexpr int kDamagedMarkText = 216;

// A colour that is no number (outside damage): the row stays as it is, the
// user is told once what is wrong, the chapter's other marks show, and new
// marks of the chapter are stored.
TEST_F(BuiltDataMarks, ARowWithADamagedColourIsKeptToldOnceAndNeverBlocksNewMarks) {
    for (const bool paragraphs : {false, true}) {
        SCOPED_TRACE(paragraphs ? "by paragraph" : "verse by verse");
        InstallFresh();
        StartTwoPanes(paragraphs, paragraphs, 14);
        const int status = paragraphs ? 2 : 1;
        // The damaged row is read first (the rows come in range order).
        InsertStoredMark("1:0-3", Colour(), status);
        auto rs = MainBas().MainDb->OpenRecordset("MarkColor", dao::dbOpenTable);
        rs->MoveFirst();
        rs->Edit();
        rs->Fields("Color") = QString("red");
        rs->Update();
        rs->Close();
        InsertStoredMark("1:0-4", ColorBas().MarkColors[6], status);
        const QString damagedRow = QString("%1 1:0-3 red").arg(status);
        ASSERT_TRUE(StoredRowsAsText().contains(damagedRow));
        QuitAndStartAgain();
        ASSERT_EQ(fixture::Messages().size(), 1u);
        EXPECT_EQ(fixture::Messages()[0].text, UiString(kDamagedMarkText));
        EXPECT_FALSE(UiString(kDamagedMarkText).isEmpty());
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "the readable mark shows";
        EXPECT_EQ(PaneAt(2).ColorMarkCount, 1);
        fixture::Messages().clear();

        for (const int verse : {14, 15}) {
            SelectWordsOfVerse(1, verse);
            PressMarkButton();
        }
        EXPECT_TRUE(fixture::Messages().empty()) << fixture::Messages()[0].text.toStdString();
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 3) << "both new marks stored and shown";
        EXPECT_EQ(PaneAt(2).ColorMarkCount, 3);
        const QStringList stored = StoredRowsAsText();
        EXPECT_TRUE(stored.contains(damagedRow)) << "kept as stored: " << stored.join("; ").toStdString();

        QuitAndStartAgain();
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 3);
        EXPECT_TRUE(StoredRowsAsText().contains(damagedRow));
        fixture::UnloadMainWindow();
    }
}

// ---- A main database that cannot be written ---------------------------------------------

// The interface text that says a colour mark was not stored.
constexpr int kMarkNotStoredText = 184;

TEST_F(BuiltDataMarks, AMarkTheDatabaseRefusesIsNotShownAndTheUserIsToldOnce) {
    for (const bool paragraphs : {false, true}) {
        SCOPED_TRACE(paragraphs ? "by paragraph" : "verse by verse");
        InstallFresh();
        StartTwoPanes(paragraphs, paragraphs, 14);
        const platform::COLORREF colour = Colour();
        SelectWordsOfVerse(1, 14);
        PressMarkButton();  // stored: the second mark is the one refused
        ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
        const QStringList stored = StoredMarks();
        const int shown1 = PixelsInPane(1, colour), shown2 = PixelsInPane(2, colour);
        fixture::Messages().clear();

        fixture::ReadOnlyMainDb();
        SelectWordsOfVerse(1, 15);
        PressMarkButton();
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "the refused mark is not among the pane's marks";
        EXPECT_EQ(PaneAt(2).ColorMarkCount, 1);
        EXPECT_EQ(WindowBas().CurSelection.Win, WindowBas().FirstWin - 1) << "the selection is cleared as after a mark";
        EXPECT_EQ(PixelsInPane(1, colour), shown1) << "nor painted";
        EXPECT_EQ(PixelsInPane(2, colour), shown2);
        ASSERT_EQ(fixture::Messages().size(), 1u) << "one box";
        EXPECT_FALSE(UiString(kMarkNotStoredText).isEmpty());
        EXPECT_EQ(fixture::Messages()[0].text, UiString(kMarkNotStoredText));
        EXPECT_EQ(fixture::Messages()[0].title, MainBas().WindowTitle);

        // Erasing is a store too: the mark it would remove stays shown.
        SelectWordsOfVerse(1, 14);
        ColorBas().CurMarkColor = 1;
        PressMarkButton();
        EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "white erased nothing that is stored";
        EXPECT_EQ(PixelsInPane(1, colour), shown1);
        EXPECT_EQ(fixture::Messages().size(), 2u);

        fixture::WritableMainDb();
        EXPECT_EQ(StoredMarks(), stored) << "the table holds what the panes show";
        fixture::UnloadMainWindow();
    }
}

// ---- A selection that ends before a verse's number ----------------------------------

TEST_F(BuiltDataMarks, ASelectionEndingBeforeAVerseNumberOutlivesASplitterDragAndTakesAMark) {
    StartTwoPanes(false, false, 13);
    const WindowRec& r = PaneAt(1);
    const qint32 number14 = NumberWord(r, 14);
    ASSERT_GT(number14, 0);
    const qint32 line14 = LineOfWord(r, number14);
    const qint32 line13 = r.Rows[13].FirstLine;
    ASSERT_TRUE(Drawn(r, line13) && Drawn(r, line14));
    const WordEntry& inside13 = r.Words[r.Lines[line13].FirstWord + 3];
    Drag(LinePoint(r, line13, inside13.X + 2), LinePoint(r, line14, r.Words[number14].X - 3));
    ASSERT_EQ(WindowBas().CurSelection.Win, 1);
    const QString range = SelectionToRange(WindowBas().CurSelection);
    ASSERT_TRUE(range.startsWith("13:") && range.endsWith(",14:0-0")) << range.toStdString();
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = platform::ClipboardGetText();
    ASSERT_FALSE(copied.isEmpty());

    // The splitter between the panes, 50 pixels to the right.
    const WindowRec& right = PaneAt(2);
    const int widthBefore = r.Width;
    const QPoint splitter((r.Left + r.Width + right.Left) / 2, r.Top + r.Height / 2);
    Move(splitter);
    Drag(splitter, splitter + QPoint(50, 0));
    ASSERT_EQ(PaneAt(1).Width, widthBefore + 50) << "the panes were laid out again";
    const TextSelection& kept = WindowBas().CurSelection;
    ASSERT_EQ(kept.Win, 1);
    EXPECT_EQ(kept.AnchorLine, r.Rows[13].FirstLine);
    EXPECT_EQ(kept.CurLine, r.Rows[14].FirstLine) << "the selection still ends before verse 14";
    EXPECT_EQ(SelectionToRange(kept), range);
    platform::ClipboardClear();
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::ClipboardGetText(), copied) << "Ctrl+C copies the same text";

    const platform::COLORREF colour = Colour();
    const int unmarked = PixelsInPane(1, colour);
    PressMarkButton();
    ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
    EXPECT_EQ(PaneAt(1).ColorMarks[1].MarkArea, range);
    EXPECT_GT(PaneAt(1).ColorMarks[1].StartLine, 0) << "the mark is placed";
    EXPECT_GT(PixelsInPane(1, colour), unmarked) << "and painted";
    EXPECT_TRUE(StoredMarks().contains(QString("1 %1 %2").arg(range).arg(colour)));
}

// ---- The mark palette ------------------------------------------------------------------

QPoint Centre(const MarkColorFrm::PaletteRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
void PaletteClick(const MarkColorFrm::PaletteRect& r) { fixture::UserClick(MarkColorFrm::Form(), Centre(r)); }

// The colour under the swatch of the main window's mark button.
QRgb MarkButtonSwatch() {
    const QRect button = MainFrm::ImgButnRect(13);
    return MainFrm::Widget()->grab().toImage().pixel(button.left() + 2 + 8, button.top() + 16 + 2) & 0xFFFFFF;
}

QRgb Rgb(platform::COLORREF c) { return qRgb(platform::GetRValue(c), platform::GetGValue(c), platform::GetBValue(c)) & 0xFFFFFF; }

// The palette opened from the toolbar; a swatch clicked makes its colour the
// one the mark button applies (white erasing); the palette's arrows and its
// number box show the marks of the colour, made in either pane, with the
// pointer; the white chosen there is read back as the default colour at the
// next start.
TEST_F(BuiltDataMarks, ThePaletteChoosesTheColourOfTheMarkButtonAndStepsThroughItsMarks) {
    StartTwoPanes(false, true, 14);
    Click(MainFrm::ImgButnRect(15).center());
    ASSERT_TRUE(MarkColorFrm::IsLoaded());
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));

    PaletteClick(MarkColorFrm::SwatchRect(7));
    ASSERT_EQ(ColorBas().CurMarkColor, 7);
    EXPECT_EQ(MarkButtonSwatch(), Rgb(ColorBas().MarkColors[7])) << "the mark button shows the new colour";

    SelectWordsOfVerse(1, 14);
    PressMarkButton();
    EXPECT_TRUE(MarkColorFrm::IsLoaded()) << "with a selection the button applies, the palette stays";
    ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
    EXPECT_EQ(PaneAt(1).ColorMarks[1].Color, ColorBas().MarkColors[7]) << "the palette's colour";
    EXPECT_EQ(PaneAt(2).ColorMarkCount, 1) << "both panes on the chapter see it";
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 1) << "the palette's list follows";

    SelectWordsOfVerse(2, 16);
    PaletteClick(MarkColorFrm::SwatchRect(7));
    ASSERT_EQ(MarkListBas().PaletteMarkCount, 2) << "the current colour's swatch applies it";
    ASSERT_EQ(MarkColorFrm::ButtonCount(), 3);
    EXPECT_EQ(MarkColorFrm::Text1()->Text(), "1");

    PaletteClick(MarkColorFrm::ButtonRect(3));
    EXPECT_EQ(ColorBas().MarkNavPos[7], 2);
    EXPECT_EQ(CurMark().PointerWin, 1) << "listed verse by verse: the verse pane on the chapter";
    EXPECT_EQ(CurMark().PointerShown, -1);
    EXPECT_EQ(MarkListBas().VisitedLine, PaneAt(1).ColorMarks[2].StartLine);

    // Focus and Enter in the number box, as a user types.
    platform::TextBox* box = MarkColorFrm::Text1();
    ASSERT_TRUE(fixture::KeyboardTarget(MarkColorFrm::Form()) == box->Widget()) << "the click gave the box the focus";
    fixture::UserKey(MarkColorFrm::Form(), Qt::Key_Backspace, "\b");
    fixture::UserType(MarkColorFrm::Form(), "x1");
    EXPECT_EQ(box->Text(), "1") << "only digits reach the box";
    fixture::UserKey(MarkColorFrm::Form(), Qt::Key_Return, "\r");
    EXPECT_EQ(ColorBas().MarkNavPos[7], 1);
    EXPECT_EQ(MarkListBas().VisitedLine, PaneAt(1).ColorMarks[1].StartLine);

    // White erases, from the palette and then from the mark button.
    SelectWordsOfVerse(1, 14);
    PaletteClick(MarkColorFrm::SwatchRect(1));
    EXPECT_EQ(ColorBas().CurMarkColor, 1);
    EXPECT_EQ(MarkButtonSwatch(), Rgb(ColorBas().MarkColors[1]));
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "the mark on verse 14 is gone";
    EXPECT_EQ(MarkColorFrm::ButtonCount(), 1) << "white has no list";
    SelectWordsOfVerse(2, 16);  // where that mark was made
    PressMarkButton();
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 0);
    EXPECT_EQ(PaneAt(2).ColorMarkCount, 0);
    EXPECT_TRUE(StoredMarks().isEmpty());

    PaletteClick(MarkColorFrm::ButtonRect(1));
    ASSERT_FALSE(MarkColorFrm::IsLoaded());
    QuitAndStartAgain();
    EXPECT_EQ(ColorBas().CurMarkColor, 2) << "a program starts with a colour, never with the eraser";
}

}  // namespace
