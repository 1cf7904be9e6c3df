#pragma once
// The program state the chooser needs, in-process: a main database with
// verse-count tables, 66 books, three versions (two Chinese sharing
// "VerseSum_cunp", one English), the chooser's UI texts, and the drawing
// surface with its interface fonts.
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace chooser_fixture {

// Chapters of book b in the fixture's book table.
int ChaptersOf(int book);

class ChooserState : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a row "bbccc" -> count to a verse-count table of the main database.
    void AddVerseSum(const QString& table, int book, int chapter, int count);

    QTemporaryDir dir_;
};

}  // namespace chooser_fixture
