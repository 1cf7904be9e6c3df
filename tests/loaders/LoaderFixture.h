#pragma once
// Small version databases for the chapter-loader tests, written once per test
// suite, and a pane at display position 1 that shows a chapter of one of them
// the way the pane loading leaves it for the loaders: the database in the
// registry, TagRs (and with commentary CommentRs) open, the content empty.
#include "panes/WindowBas.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << s; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{";
    for (const QString& s : list) *os << "\n  " << s;
    *os << " }";
}

namespace loaders_test {

// Verse-table names of the fixtures: "bk1" .. "bk66".
databuilder::BookTable TestBooks();

// A version database in a temporary folder.
class VersionDb {
public:
    explicit VersionDb(const databuilder::VersionText& text);
    const QString& Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Every module the loaders read back to its start values, the fixture book
// table, the given version identifiers as versions 1.., one character per
// Chinese character (Ketrin) and a drawing surface with a small font.
void ResetLoaderState(const QStringList& versionIds);
// Both editions: 1 Unicode (Ketrin), 2 GBK byte pairs (Palvo).
void SetEdition(int charsPerHanzi);

struct PaneSpec {
    QString dbPath;
    int version = 1;
    QString nature = "BIBLE";
    int book = 1;
    int chapter = 1;
    bool commentary = false;  // HasComment, CommentFlag and CommentRs
    QString tagTable = "TagMark";
};

// A loader suite run once per edition (its parameter, as SetEdition takes it)
// over two version databases written once for the suite from its own texts,
// english_ and chinese_; every test starts from ResetLoaderState with the
// versions kjv, gnt, cunpshen, cunpgod.
template <databuilder::VersionText (*EnglishText)(), databuilder::VersionText (*ChineseText)()>
class TwoVersionSuite : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        english_ = std::make_unique<VersionDb>(EnglishText());
        chinese_ = std::make_unique<VersionDb>(ChineseText());
    }
    static void TearDownTestSuite() {
        english_.reset();
        chinese_.reset();
    }
    void SetUp() override {
        ResetLoaderState({"kjv", "gnt", "cunpshen", "cunpgod"});
        SetEdition(GetParam());
    }
    void TearDown() override { ResetLoaderState({}); }

    static inline std::unique_ptr<VersionDb> english_, chinese_;
};

// The pane at display position 1 (CurDrawWin 1) prepared for a loader.
WindowRec& OpenPane(const PaneSpec& spec);
// Closes the pane's recordsets and the registry's databases.
void ClosePane();

// Hand-built rows for the parser and the lookups: the pane at position 1 with
// these texts as rows 1.., no marks.
WindowRec& PaneWithRows(const QStringList& texts);

// Rows of the pane as "RowId|Label|Text", and a row's marks as
// "start,length,CODE" items joined by " ".
QStringList RowDump(const WindowRec& r);
QString MarkDump(const VerseEntry& row);
// The text a mark covers.
QString MarkedText(const VerseEntry& row, int mark);

// The loader ended in the layout: the rows hold every line.
bool LaidOut(const WindowRec& r);

// Unicode fixture text in the program's form of the current edition.
QString P(const QString& unicode);

}  // namespace loaders_test
