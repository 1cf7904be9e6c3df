#pragma once
// The search window over a small data folder: three versions (kjv with a few
// verses written, cunpshen and cunpgod without databases), 66 books, a main
// database with the history table "find" and the chooser's verse counts, the
// interface fonts and the drawing surface. The window is driven with
// synthetic mouse and key events; message boxes land in fixture::Messages().
#include "platform/Gdi.h"
#include "search/FindBas.h"
#include "tests/search/SearchFixture.h"

#include <QPoint>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace findfrm_fixture {

// The verses written into kjv.
const std::vector<searchfixture::Verse>& KjvVerses();
// Verses of KjvVerses whose text holds `word` (any case).
int VersesHolding(const QString& word);

QPoint Centre(const platform::RECT& r);
QPoint Centre(const TickItem& item);

class FindWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a row to table "find".
    void AddHistoryRow(int id, const QString& condition, const QString& version, const QString& selFind,
                       const QString& from, const QString& to, const QString& date);
    // Opens the window as the toolbar does (BusyFlag set by the opener) and
    // lets its first activation make the program idle.
    void Open();

    // Client-pixel events to the window.
    static void Move(QPoint at);
    static void Press(QPoint at);
    static void Release(QPoint at);
    static void Click(QPoint at);
    static void MoveHolding(QPoint at);  // with the left button held
    // Keys to the query box (typed characters, or a named key).
    static void Type(const QString& text);
    static void KeyToBox(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void KeyToWindow(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Whether the window's face shows picture `number` with its top-left at (x, y).
    static bool ShowsPicture(int x, int y, int number);
    // The 13 scope ticks as "1"/"0", and as the face shows them.
    static QString Ticks();
    static QString TicksShown();
    static void SetTicks(const QString& ticks);
    // The chosen versions' identifiers.
    static QStringList ChosenVersions();
    // Whether a range box holds any pixel other than white.
    static bool BoxHasText(const platform::RECT& box);

    std::unique_ptr<searchfixture::SearchData> data;
};

}  // namespace findfrm_fixture
