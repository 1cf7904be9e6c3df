// End to end on the built data: the real main window with the KJV's John 3,
// a word selected there with the mouse, the search window opened as the
// toolbar opens it (with the selection as its query and that pane's version),
// the Old Testament unticked with a click and Enter pressed in the query box.
// The kept results agree with a count made straight from the verse tables,
// the history holds the search, and the next opening recalls it.
#include "mainwindow/MainFrm.h"
#include "panes/CopyBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/bibletexts/BuiltData.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cmath>

namespace {

constexpr char kWord[] = "begotten";

// Verses of the KJV's books firstBook..lastBook holding the word, whole and in any case
// (an English term is matched as a word), counted from the verse tables of
// the built data.
int VersesHolding(const QString& word, int firstBook, int lastBook) {
    const QRegularExpression whole("(?<![A-Za-z0-9])" + word + "(?![A-Za-z0-9])",
                                   QRegularExpression::CaseInsensitiveOption);
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    mainDb->Close();
    builtdata::VersionEntry kjv;
    for (const auto& v : builtdata::ReadVersionList())
        if (v.Id() == "kjv") kjv = v;
    if (kjv.fields.isEmpty()) return -1;
    auto db = builtdata::OpenVersionDb(builtdata::VersionDbPath(kjv));
    int count = 0;
    for (int book = firstBook; book <= lastBook; ++book)
        for (const QString& text : builtdata::Column(*db, tables[book], "content"))
            count += whole.match(text).hasMatch() ? 1 : 0;
    db->Close();
    return count;
}

using fixture::SendMouse;

void Click(QWidget* w, QPoint at) {
    SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void KeyToBox(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(FindFrm::QueryBox()->Widget(), &event);
}

// The toolbar's opening: BusyFlag set, the window shown, its first activation.
void OpenSearchWindow() {
    MainBas().BusyFlag = -1;
    FindFrm::Show();
    ASSERT_TRUE(FindFrm::IsLoaded());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
}

class BuiltDataSearch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        FindFrm::ResetFindFrmForTests();
        data.Start(StartSettings());
    }
    virtual fixture::Settings StartSettings() const {
        return {{"DisplayMode", "1"}, {"Version1", "3"}, {"Code1", "43:3:16"}, {"ParaghFlag3_1", "False"}};
    }
    void TearDown() override {
        if (FindFrm::IsLoaded()) FindFrm::Unload();
        fixture::UnloadMainWindow();
    }
    fixture::BuiltDataWindow data;
};

// Drags over the first shown word holding `word` in pane 1; false when none is shown.
bool SelectWord(const QString& word) {
    const WindowRec& r = PaneAt(1);
    const int top = std::max<int>(1, r.Scroll.Value);
    for (int line = top; line <= r.LineCount && line < top + r.LinesPerPage; ++line) {
        for (int w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
            if (!r.Words[w].Text.contains(word)) continue;
            const int y = r.TextRect.Y + (line - top) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
            const QPoint from(r.TextRect.X + r.Words[w].X, y);
            const QPoint to(r.TextRect.X + r.Words[w].X + r.Words[w].Width, y);
            fixture::DragMouse(MainFrm::Widget(), from, to);
            return true;
        }
    }
    return false;
}

TEST_F(BuiltDataSearch, ASelectedWordSearchedInTheNewTestamentIsKeptStoredAndRecalled) {
    ASSERT_EQ(VersionBas().VersionTable[PaneAt(1).Version].Id, "kjv");
    ASSERT_TRUE(SelectWord(kWord)) << "John 3:16 is shown";
    const QString selected = GetSelectedPlainText();
    ASSERT_TRUE(selected.contains(kWord)) << selected.toStdString();

    OpenSearchWindow();
    platform::ComboBox* box = FindFrm::QueryBox();
    EXPECT_EQ(box->Text(), selected);
    EXPECT_EQ(box->SelStart(), selected.size()) << "the caret stands at the end";
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i)
        EXPECT_EQ(v.VersionTable[i].FindChecked, v.VersionTable[i].Id == "kjv" ? -1 : 0) << i;

    // Ctrl+C in the query box copies the main window's selection.
    box->SetSelection(0, 2);
    QApplication::clipboard()->setText("something else");
    KeyToBox(Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    EXPECT_EQ(QApplication::clipboard()->text(), codepage::ToUnicode(selected));

    // The query typed anew, the Old Testament unticked, Enter.
    KeyToBox(Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    for (const QChar c : QString(kWord)) KeyToBox(0, Qt::NoModifier, QString(c));
    ASSERT_EQ(box->Text(), kWord);
    const TickItem oldTestament = FindBas().SelFind[2];
    Click(FindFrm::Form(), QPoint((oldTestament.Left + oldTestament.Right) / 2, (oldTestament.Top + oldTestament.Bottom) / 2));
    EXPECT_EQ(SelFindText(), "0010000011111");
    KeyToBox(Qt::Key_Return, Qt::NoModifier, "\r");

    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_FALSE(FindFrm::IsLoaded()) << "a search with hits closes the window";
    EXPECT_EQ(MainBas().BusyFlag, 0);
    const FindBasState& f = FindBas();
    const int expected = VersesHolding(kWord, 40, 66);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(f.KeptFindHitCount, expected);
    for (int i = 1; i <= f.KeptFindHitCount; ++i) EXPECT_GE(f.KeptFindHits[i].Volume, 40) << i;

    // The history row, as stored in the main database.
    ASSERT_GE(f.CurFindRec, 1);
    const FindRec stored = f.FindHistory[f.CurFindRec - 1];
    int rows = 0;
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    for (; !rs->Eof(); rs->MoveNext()) {
        if (rs->Fields("condition").Text() != kWord) continue;
        ++rows;
        EXPECT_EQ(rs->Fields("id").Long(), stored.Id);
        EXPECT_EQ(rs->Fields("version").Text(), "kjv");
        EXPECT_EQ(rs->Fields("selfind").Text(), "0010000011111");
        EXPECT_EQ(rs->Fields("from").Text(), "");
        EXPECT_EQ(rs->Fields("to").Text(), "");
    }
    rs->Close();
    EXPECT_EQ(rows, 1);

    // With nothing selected the next opening recalls the stored search.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowBas().CurSelection.Win = WindowBas().FirstWin - 1;
    FindBasState& conditions = FindBas();
    for (int k = 1; k <= kSelFindCount; ++k) conditions.SelFind[k].Ticked = -1;
    OpenSearchWindow();
    EXPECT_EQ(FindFrm::QueryBox()->Text(), kWord);
    EXPECT_EQ(SelFindText(), "0010000011111");
    EXPECT_EQ(FindFrm::QueryBox()->ListCount(), f.FindHistoryCount);
}

QPoint CentreOf(const platform::RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
QPoint CentreOf(const TickItem& item) { return QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2); }

// A click anywhere on the window's face leaves the keyboard in the query box:
// typing goes on after an operator button, and Enter after a click on a
// version, a scope tick or the match-case tick starts the search.
TEST_F(BuiltDataSearch, ClicksOnTheFaceLeaveTheKeyboardInTheQueryBox) {
    constexpr int kWeb = 4;
    ASSERT_EQ(VersionBas().VersionTable[kWeb].Id, "gnt");
    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(FindFrm::IsShown());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
    auto* combo = qobject_cast<QComboBox*>(FindFrm::QueryBox()->Widget());
    ASSERT_NE(combo, nullptr);
    QLineEdit* edit = combo->lineEdit();
    QWidget* form = FindFrm::Form();
    fixture::UserClick(form, edit->mapTo(form, edit->rect().center()));
    ASSERT_EQ(fixture::KeyboardTarget(form), combo) << "a click in the box gives it the keyboard";
    fixture::UserType(form, "faith");
    ASSERT_EQ(FindFrm::QueryBox()->Text(), "faith");

    fixture::UserClick(form, CentreOf(FindFrm::CurrentFace().FindButtons[4]));  // OR
    fixture::UserType(form, "hope");
    EXPECT_EQ(FindFrm::QueryBox()->Text(), "faith<OR>hope");

    fixture::UserClick(form, CentreOf(FindBas().SelFind[3]));  // New Testament off
    fixture::UserClick(form, CentreOf(FindBas().SelFind[3]));  // and on again
    fixture::UserClick(form, CentreOf(FindFrm::CurrentFace().MatchCaseItem));
    fixture::UserClick(form, CentreOf(FindFrm::CurrentFace().VersionItems[kWeb]));
    ASSERT_EQ(VersionBas().VersionTable[kWeb].FindChecked, -1);
    EXPECT_EQ(fixture::KeyboardTarget(form), combo);
    fixture::UserKey(form, Qt::Key_Return, "\r");

    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_FALSE(FindFrm::IsLoaded()) << "Enter started the search, which found something";
    const FindBasState& f = FindBas();
    ASSERT_EQ(f.KeptFindVersionCount, 1);
    EXPECT_EQ(f.KeptFindVersions[1].VersionId, "gnt");
    EXPECT_EQ(f.KeptFindCondition, "faith<OR>hope");
    EXPECT_GT(f.KeptFindHitCount, 0);
}

// A Latin letter with a diacritic does not make a query Chinese: "Cæsar"
// typed into the search window finds the KJV's verses that hold it.
TEST_F(BuiltDataSearch, ALatinLetterWithADiacriticIsSearchedInTheKjv) {
    const QString word = QString::fromUtf8("Cæsar");
    const int expected = VersesHolding(word, 1, 66);
    ASSERT_GT(expected, 0);
    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(FindFrm::IsShown());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
    QWidget* form = FindFrm::Form();
    fixture::UserClick(form, CentreOf(FindFrm::CurrentFace().VersionItems[fixture::kBuiltKjv]));
    fixture::UserType(form, word);
    ASSERT_EQ(FindFrm::QueryBox()->Text(), word);
    fixture::UserKey(form, Qt::Key_Return, "\r");
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_FALSE(FindFrm::IsLoaded());
    EXPECT_EQ(FindBas().KeptFindHitCount, expected);
}

// A query of operators only is refused in the interface's language, with one box.
TEST_F(BuiltDataSearch, AQueryOfOperatorsOnlyIsRefusedInTheInterfacesLanguage) {
    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(FindFrm::IsShown());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
    QWidget* form = FindFrm::Form();
    fixture::UserType(form, "<AND><OR>");
    fixture::UserKey(form, Qt::Key_Return, "\r");
    ASSERT_EQ(fixture::Messages().size(), 1u);
    const QString text = fixture::Messages()[0].text;
    EXPECT_EQ(text, codepage::ToUnicode(UiString(180)));
    EXPECT_EQ(HasHanziChar(text), -1) << text.toStdString();
    EXPECT_TRUE(FindFrm::IsLoaded());
}

// The main window's Esc only hides the search window. To the user it is then
// closed: the search button shows it again, and the next press closes it.
TEST_F(BuiltDataSearch, TheMainWindowsEscHidesItAndTheSearchButtonThenShowsIt) {
    auto activate = [] {
        QEvent event(QEvent::WindowActivate);
        QApplication::sendEvent(FindFrm::Form(), &event);
    };
    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(FindFrm::IsShown());
    activate();
    ASSERT_EQ(MainBas().BusyFlag, 0);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    EXPECT_TRUE(MainFrm::IsLoaded()) << "Esc closes the top pop-up, not the program";
    EXPECT_TRUE(FindFrm::IsLoaded());
    EXPECT_FALSE(FindFrm::IsShown());

    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(FindFrm::IsShown()) << "one press brings it back";
    activate();
    EXPECT_EQ(MainBas().BusyFlag, 0);

    MainFrm::ImgButnClick(8);
    EXPECT_FALSE(FindFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// The first opening centres the window over the panes' side of the main
// window; a dragged place is kept for the run until the main window is
// maximised or restored, which places it anew.
TEST_F(BuiltDataSearch, TheWindowsPlaceIsKeptUntilTheMainWindowChangesSize) {
    OpenSearchWindow();
    const QRect main = MainFrm::Widget()->geometry();
    const QPoint centred(int(std::lround((main.width() - 70 - 346) / 2.0)) + 70 + main.left(),
                         int(std::lround((main.height() - 409) / 2.0)) + main.top());
    EXPECT_LE((FindFrm::Form()->pos() - centred).manhattanLength(), 2);
    FindFrm::FindFrmPlace() = {15 * 40, 15 * 30};  // as a drag of the title strip leaves it
    FindFrm::Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OpenSearchWindow();
    EXPECT_EQ(FindFrm::Form()->pos(), QPoint(40, 30));
    MainFrm::ImgButnClick(3);
    EXPECT_FALSE(FindFrm::IsLoaded()) << "the pop-ups close with the change of size";
    EXPECT_EQ(FindFrm::FindFrmPlace().FindFrmLeft, 0);
    EXPECT_EQ(FindFrm::FindFrmPlace().FindFrmTop, 0);
}

// The words of a pane's chapter that are marked as hits, joined.
QString Highlighted(int position) {
    QString text;
    const WindowRec& r = PaneAt(position);
    for (qint32 w = 1; w <= r.WordCount; ++w)
        if (r.Words[size_t(w)].Tags.split(',').contains("SEARCH")) text += r.Words[size_t(w)].Text;
    return text;
}

// A search typed into the window opened by the toolbar's button, in the KJV, run by Enter.
void SearchFromTheWindow(const QString& query) {
    fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(8).center());
    ASSERT_TRUE(FindFrm::IsShown());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(FindFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
    QWidget* form = FindFrm::Form();
    fixture::UserClick(form, CentreOf(FindFrm::CurrentFace().VersionItems[fixture::kBuiltKjv]));
    FindFrm::QueryBox()->SetText(QString());
    fixture::UserType(form, query);
    ASSERT_EQ(FindFrm::QueryBox()->Text(), query);
    fixture::UserKey(form, Qt::Key_Return, "\r");
    ASSERT_FALSE(FindFrm::IsLoaded());
    ASSERT_GT(FindBas().KeptFindHitCount, 0) << query.toStdString();
}

// A second search while results are shown: the reading panes show the hits
// of the query now shown, none of the one before.
TEST_F(BuiltDataSearch, ASecondSearchReplacesTheHitsShownInTheReadingPanes) {
    SearchFromTheWindow("Nicodemus");
    ASSERT_EQ(FindBas().FindResultShown, -1);
    ASSERT_EQ(PaneAt(1).Chapter, 3) << "John 3 is shown";
    EXPECT_TRUE(Highlighted(1).contains("Nicodemus")) << Highlighted(1).toStdString();
    SearchFromTheWindow("kingdom");
    EXPECT_EQ(PaneAt(1).Chapter, 3);
    EXPECT_FALSE(Highlighted(1).contains("Nicodemus")) << Highlighted(1).toStdString();
    EXPECT_TRUE(Highlighted(1).contains("kingdom")) << Highlighted(1).toStdString();
    EXPECT_EQ(PaneAt(1).Scroll.Value > 1, true) << "the pane stays at its place";
    EXPECT_TRUE(fixture::Messages().empty());
}

// Two unlinked panes on John 3, the KJV and the WEB verse by verse.
class BuiltDataTwoPanes : public BuiltDataSearch {
protected:
    fixture::Settings StartSettings() const override {
        return {{"DisplayMode", "2"}, {"WinClosed2", "False"}, {"Version1", "3"}, {"Code1", "43:3:1"},
                {"ParaghFlag3_1", "False"}, {"Version2", "4"}, {"Code2", "43:3:1"}, {"ParaghFlag4_2", "False"},
                {"LockFlag1", "False"}, {"LockFlag2", "False"}};
    }
};

// Undo after two searches gives the two panes back; redo then has no view to
// bring back: the results are gone, and the panes behind them with pane 3
// reading its own text again were never on the screen.
TEST_F(BuiltDataTwoPanes, RedoAfterUndoingASearchBringsBackNoPaneTheUserNeverHad) {
    ASSERT_EQ(WindowBas().WinCount, 2);
    ASSERT_EQ(VersionBas().VersionTable[4].Id, "gnt");
    const QStringList reading = fixture::PanePlaces();
    SearchFromTheWindow("Nicodemus");
    SearchFromTheWindow("kingdom of God");
    ASSERT_EQ(FindBas().FindResultShown, -1);
    ASSERT_EQ(WindowBas().WinCount, 3);
    QWidget* main = MainFrm::Widget();

    fixture::UserClick(main, MainFrm::ImgButnRect(5).center());  // undo
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(fixture::PanePlaces(), reading);
    EXPECT_FALSE(MainFrm::ImgButnVisible(6)) << "nothing to redo";

    fixture::UserClick(main, MainFrm::ImgButnRect(6).center());  // where redo stood
    EXPECT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(fixture::PanePlaces(), reading);
    EXPECT_TRUE(fixture::Messages().empty());
}

// The user's vorla.idx read-only (chmod a-w): the program only reads it,
// so a search is shown but not stored in the history; the one box of that
// refusal says why (the data file cannot be written, which one) and what to
// do, as the refused bookmarks, marks and notes of such a run say it.
class ReadOnlyDataFileSearch : public BuiltDataSearch {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        FindFrm::ResetFindFrmForTests();
        const QString folder = data.Config() + "userdata/";
        userFile = folder + "vorla.idx";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(data.Data() + "vorla.idx", userFile));
        ASSERT_TRUE(QFile::setPermissions(userFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        BeforeStart();
        if (HasFatalFailure() || IsSkipped()) return;
        data.Start(StartSettings());
    }
    virtual void BeforeStart() {}
    QString userFile;
};

TEST_F(ReadOnlyDataFileSearch, TheHistorysRefusalSaysTheFileCannotBeWrittenAndWhatToDo) {
    ASSERT_EQ(fixture::Messages().size(), 1u) << "the start says the file is only read";
    fixture::Messages().clear();
    SearchFromTheWindow(kWord);  // the results are shown
    if (HasFatalFailure()) return;
    EXPECT_EQ(FindBas().CurFindRec, 0) << "not in the history";
    ASSERT_EQ(fixture::Messages().size(), 1u);
    const QString text = fixture::Messages()[0].text;
    const QString notStored = codepage::ToUnicode(UiString(int(StoreFault::FindHistory)));
    ASSERT_FALSE(notStored.isEmpty());
    EXPECT_TRUE(text.startsWith(notStored)) << text.toStdString();
    const QString why = text.mid(notStored.size());
    for (const QString& said : {userFile, QString("chmod u+w")})
        EXPECT_TRUE(why.contains(said)) << said.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(why.contains("无法写入") || why.contains("無法寫入")) << "cannot be written: " << text.toStdString();
}

// A note, a colour mark and a bookmark the same read-only vorla.idx refuses:
// each box says, after what was not stored, which file cannot be written and
// what to do, as the search history's refusal says it, without a word of the
// search history; and says the same words again once the user made the file
// writable while the program runs (this run still only reads it), with no
// command left to run.
class ReadOnlyDataFileStore : public ReadOnlyDataFileSearch, public ::testing::WithParamInterface<StoreFault> {};

TEST_P(ReadOnlyDataFileStore, TheRefusalNamesTheFileAndWhatToDoEveryTime) {
    fixture::Messages().clear();
    ReportStoreFailure(GetParam());
    ASSERT_TRUE(QFile::setPermissions(userFile, QFile::permissions(userFile) | QFile::WriteOwner));  // chmod u+w
    ReportStoreFailure(GetParam());
    ASSERT_EQ(fixture::Messages().size(), 2u);
    const QString text = fixture::Messages()[0].text;
    const QString after = fixture::Messages()[1].text;
    EXPECT_EQ(after.toStdString(), text.section('\n', 0, 0).toStdString()) << "after the chmod";
    EXPECT_FALSE(after.contains("chmod")) << "the file is writable now: " << after.toStdString();
    const QString notStored = codepage::ToUnicode(UiString(int(GetParam())));
    ASSERT_FALSE(notStored.isEmpty());
    EXPECT_TRUE(text.startsWith(notStored)) << text.toStdString();
    const QString why = text.mid(notStored.size());
    for (const QString& said : {userFile, QString("chmod u+w")})
        EXPECT_TRUE(why.contains(said)) << said.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(why.contains("无法写入") || why.contains("無法寫入")) << "cannot be written: " << text.toStdString();
    for (const QString& history : {QString("查找记录"), QString("查詢記錄")})
        EXPECT_FALSE(why.contains(history)) << "the search history: " << text.toStdString();
}

// The same file another user's (as a run with sudo leaves it): the user's
// chmod is refused there, so the refusal says whose it is; where the data
// folder lies in the user's own home, the chown that makes it the user's and
// then the chmod, in that order; elsewhere no change of another's file, but
// how to choose a folder of the user's own.
class OthersReadOnlyDataFile : public ReadOnlyDataFileSearch {
protected:
    void BeforeStart() override {
        const passwd* nobody = getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "only root gives a file to another user (\"nobody\")";
        ASSERT_EQ(::chown(QFile::encodeName(userFile).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        owner = QString::fromLocal8Bit(nobody->pw_name);
        home = qgetenv("HOME");
    }
    void TearDown() override {
        qputenv("HOME", home);
        ReadOnlyDataFileSearch::TearDown();
    }
    QString Refusal() {
        fixture::Messages().clear();
        ReportStoreFailure(StoreFault::NoteAdd);
        EXPECT_EQ(fixture::Messages().size(), 1u);
        return fixture::Messages().empty() ? QString() : fixture::Messages()[0].text;
    }
    QString owner;
    QByteArray home;
};

TEST_F(OthersReadOnlyDataFile, TheRefusalSaysWhoseTheFileIsAndHowItBecomesTheUsersInTheUsersHome) {
    qputenv("HOME", QFile::encodeName(QDir::cleanPath(data.Config())));
    const QString text = Refusal();
    const QString me = QString::fromLocal8Bit(getpwuid(::geteuid())->pw_name);
    const QString chown = "sudo chown " + me + " " + userFile, chmod = "chmod u+w " + userFile;
    for (const QString& said : {" " + owner + "，", chown, chmod})
        EXPECT_TRUE(text.contains(said)) << said.toStdString() << " in " << text.toStdString();
    EXPECT_LT(text.indexOf(chown), text.indexOf(chmod)) << "the chown first: " << text.toStdString();
}

TEST_F(OthersReadOnlyDataFile, OutsideTheUsersHomeTheRefusalSaysWhoseItIsAndAdvisesNoChange) {
    const QString text = Refusal();
    for (const QString& said : {" " + owner + "，", QString("LUMORA_DATA_DIR")})
        EXPECT_TRUE(text.contains(said)) << said.toStdString() << " in " << text.toStdString();
    for (const QString& command : {QString("chown"), QString("chmod")})
        EXPECT_FALSE(text.contains(command)) << command.toStdString() << " in " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlyDataFileStore,
                         ::testing::Values(StoreFault::NoteAdd, StoreFault::MarkColor, StoreFault::BookMarkAdd),
                         [](const auto& info) {
                             switch (info.param) {
                             case StoreFault::NoteAdd: return "Note";
                             case StoreFault::MarkColor: return "Mark";
                             default: return "Bookmark";
                             }
                         });

}  // namespace
