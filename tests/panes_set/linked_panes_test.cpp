// Linked panes on real version databases: pane 1 (English, verse by verse)
// moves, and the linked followers (Chinese by paragraph, English by
// paragraph, Chinese verse by verse; the Chinese version lacks verse 5 of
// chapter 1) land on the line that shows the same verse, or the next verse
// the version has, or the heading above a paragraph the verse opens.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"
#include "panes/WindowScroll.h"
#include "startup/Passwords.h"
#include "startup/VersionBas.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kMissingVerse = 5;  // chapter 1 of the Chinese version lacks it

// Book 1 with three chapters of twelve verses and headings before verses 1
// and 7; Chinese text is one run of characters per verse, and one verse is
// missing from chapter 1.
void WriteLinkedDb(const QString& path, bool chinese) {
    databuilder::BookTable books;
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = QString("book%1").arg(b);
        books.chapters[b] = b == 1 ? 3 : 1;
    }
    databuilder::VersionText text;
    for (int c = 1; c <= 3; ++c) {
        std::vector<databuilder::SourceVerse> source;
        for (int v = 1; v <= 12; ++v) {
            if (chinese && c == 1 && v == kMissingVerse) continue;
            QString content;
            if (chinese) {
                content = QString::fromUtf8("神愛世人甚至將他的獨生子賜給他們叫一切信他的不至滅亡反得永生")
                              .repeated(2) + QString::fromUtf8("。");
            } else {
                QStringList words;
                for (int w = 1; w <= 14; ++w) words << QString("word%1x%2").arg(v).arg(w);
                content = words.join(' ');
            }
            text.books[1].verses.push_back({c, QString::number(v), content, ""});
            databuilder::SourceVerse sv;
            sv.label = QString::number(v);
            sv.content = content;
            const QString heading = chinese ? QString::fromUtf8("標題%1").arg(v) : QString("Heading %1").arg(v);
            if (v == 1 || v == 7) sv.breaks.push_back({0, {heading}});
            source.push_back(sv);
        }
        for (const auto& p : databuilder::BuildParagraphs(c, source)) text.books[1].paragraphs.push_back(p);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    databuilder::WriteVersionDatabase(path, BibleDbConnect().mid(QString(";pwd=").size()), books, text);
}

// The text of display line n, its words joined.
QString LineText(const WindowRec& r, int n) {
    QString text;
    for (int w = r.Lines[n].FirstWord; w <= r.Lines[n].LastWord; ++w) text += r.Words[w].Text;
    return text.remove(' ');
}

// The first line holding the verse label `label`.
int LineOfLabel(const WindowRec& r, int label) {
    for (int n = 1; n <= r.LineCount; ++n)
        for (int w = r.Lines[n].FirstWord; w <= r.Lines[n].LastWord; ++w)
            if (r.Words[w].Tags.split(',').contains("VERSE") && r.Words[w].Text.trimmed() == QString::number(label))
                return n;
    return 0;
}

// The first line whose text contains `text`.
int LineContaining(const WindowRec& r, const QString& text) {
    for (int n = 1; n <= r.LineCount; ++n)
        if (LineText(r, n).contains(text)) return n;
    return 0;
}

// A top line as the pane can show it: a page never runs past the last line.
int Shown(const WindowRec& r, int line) { return std::max(1, std::min(line, r.LineCount - r.LinesPerPage + 1)); }

class LinkedPanes : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        Start("kjv,kjv,King James Version,kjv,0,1,0\n"
              "cunpshen,cunp,CUNP,cunp,1,1,1\n");
        WriteLinkedDb(folder.Data() + "kjv.idx", false);
        WriteLinkedDb(folder.Data() + "general/cunp.idx", true);
        // pane: version, paragraph layout
        const int setup[5][2] = {{0, 0}, {1, 0}, {2, -1}, {1, -1}, {2, 0}};
        for (int k = 1; k <= 4; ++k) {
            VersionRec& v = VersionBas().VersionTable[setup[k][0]];
            v.Nature[k] = "BIBLE";
            v.ParaghFlag[k] = setup[k][1];
        }
        ShowPanes(4, 300, 260);
        for (int k = 1; k <= 4; ++k) {
            WindowRec& r = PaneAt(k);
            r.Version = setup[k][0];
            r.Code = "1:1:1";
            r.LockFlag = -1;
            LoadWindowContent(k);
        }
        ASSERT_EQ(PaneAt(2).ParaghFlag != 0, true);
        ASSERT_EQ(PaneAt(4).ParaghFlag != 0, false);
    }
    // The leader goes to the position (loaded there, as the chooser does), then
    // the linked panes follow.
    void MoveLeaderTo(const QString& code) {
        PaneAt(1).Code = code;
        LoadWindowContent(1);
        SyncLinkedWindows(1, true, -1);
    }
};

TEST_F(LinkedPanes, FollowersLandOnTheSameVerseInEveryLayoutAndLanguage) {
    for (int k = 2; k <= 4; ++k) ASSERT_TRUE(PaneAt(k).HasScroll) << "pane " << k << " must scroll";
    struct Case {
        const char* what;
        const char* code;
        int verse;          // the verse whose line a follower shows
        bool headingAbove;  // paragraph layout: the verse opens a paragraph under a heading
    } cases[] = {
        {"a verse inside a paragraph", "1:1:9", 9, false},
        {"a verse that opens a paragraph under a heading", "1:1:7", 7, true},
        {"back up to an earlier verse", "1:1:3", 3, false},
        {"the verse the Chinese version lacks: the next one it has", "1:1:5", 5, false},
        {"the last verse: the page stops at the end", "1:1:12", 12, false},
    };
    for (const Case& c : cases) {
        MoveLeaderTo(c.code);
        for (int k = 2; k <= 4; ++k) {
            const WindowRec& t = PaneAt(k);
            SCOPED_TRACE(testing::Message() << c.what << ", pane " << k);
            EXPECT_EQ(t.Code, c.code);
            EXPECT_EQ(t.Chapter, 1);
            const bool chinese = t.Version == 2;
            const int shownVerse = chinese && c.verse == kMissingVerse ? kMissingVerse + 1 : c.verse;
            int want = LineOfLabel(t, shownVerse);
            ASSERT_GT(want, 0);
            if (c.headingAbove && t.ParaghFlag)
                want = LineContaining(t, chinese ? QString::fromUtf8("標題7") : QString("Heading7"));
            EXPECT_EQ(t.Scroll.Value, Shown(t, want));
        }
    }
}

TEST_F(LinkedPanes, AnotherChapterReloadsTheFollowersAndAnUnlinkedPaneStays) {
    PaneAt(3).LockFlag = 0;
    const int standing = PaneAt(3).Scroll.Value;
    MoveLeaderTo("1:2:10");
    for (int k : {2, 4}) {
        const WindowRec& t = PaneAt(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(t.Chapter, 2);
        EXPECT_EQ(t.Code, "1:2:10");
        EXPECT_TRUE(LineContaining(t, t.Version == 2 ? QString::fromUtf8("神愛") : QString("word10x1")) > 0);
        // Chapter 2 has verse 5 in both versions: the reloaded pane opens at verse 10.
        EXPECT_EQ(t.Scroll.Value, Shown(t, LineOfLabel(t, 10)));
    }
    EXPECT_EQ(PaneAt(3).Chapter, 1);
    EXPECT_EQ(PaneAt(3).Code, "1:1:1");
    EXPECT_EQ(PaneAt(3).Scroll.Value, standing);
}

TEST_F(LinkedPanes, WithoutRedrawTheFollowersOnlyTakeThePositionAndWait) {
    const int standing = PaneAt(2).Scroll.Value;
    PaneAt(1).Code = "1:1:9";
    SyncLinkedWindows(1, false, 4);
    EXPECT_EQ(PaneAt(2).Code, "1:1:9");
    EXPECT_TRUE(PaneAt(2).NeedReload);
    EXPECT_EQ(PaneAt(2).Scroll.Value, standing);
    EXPECT_EQ(PaneAt(4).Code, "1:1:1") << "the skipped pane does not follow";
    EXPECT_FALSE(PaneAt(4).NeedReload);
}

}  // namespace
