#pragma once
// A pane of hand-made rows whose words are measured in the pane's own face,
// so that character positions inside words are the ones the selection measures.
#include "tests/draw/DrawFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace seltest {

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends a row; each inner list is one display line of words (a word
    // that starts with "#" is a verse number: tags "VERSE", the "#" dropped).
    void AddRow(const QString& rowId, const QList<QStringList>& lines);
    // Width of a text in the face of plain words.
    int Measure(const QString& text) const;
    // x after the first `chars` characters of line `line` (from its start).
    int XAfter(int line, int chars) const;
    // Starts a selection at (ax, ay) as the press does and drags it to (cx, cy).
    void Drag(int ax, int ay, int cx, int cy);
    // y of the middle of display line n's band (page from line 1).
    int MidY(int n) const;

    static constexpr int kLeft = 10;  // every line starts here
};

}  // namespace seltest
