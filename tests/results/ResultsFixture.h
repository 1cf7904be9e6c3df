#pragma once
// Kept search results made in memory over the pane set's small program folder:
// three versions (1 "kjv" English, 2 "cunpshen" and 3 "cunpgod" Chinese), book
// names that tell their columns apart, UI texts "ui<n>" (162 and 163 the
// "cunpgod" name pair) and one results pane at position 1.
#include "panes/WindowBas.h"
#include "search/FindBas.h"
#include "tests/panes_set/PaneFixture.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{";
    for (const QString& s : list) *os << "\n  " << s.toStdString();
    *os << " }";
}

namespace fixture {

constexpr int kKjv = 1;
constexpr int kCunp = 2;
constexpr int kCunpGod = 3;

struct KeptHit {
    int book = 1;
    QString chpver = "1:1";
    QString text = "text";   // Unicode
    int count = 1;
    QString tags;            // Unicode
};

class ResultsTest : public PaneTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The edition under test: CharsPerHanzi 1 (Ketrin) or 2 (Palvo); 1 for
    // tests that are not parameterised.
    int Edition() const;
    // Keeps `hits` as the results of a search over `version` and describes
    // them (the view set up, every scope item ticked); no tree is built.
    void Keep(int version, const std::vector<KeptHit>& hits);
    // A results pane at position 1 of width x height, laid out.
    WindowRec& ShowResultsPane(int width = 500, int height = 400);

    // "caption|level|expanded|count" per node.
    static QStringList Nodes();
    // The shown lines' texts (words joined), in pane order.
    static QStringList ShownLines();
    // The words of shown line `line` as "x:text:tags".
    static QStringList LineWords(qint32 line);
    // Program text of a Unicode literal and back.
    static QString P(const QString& unicode);
    static QString U(const QString& program);
};

}  // namespace fixture
