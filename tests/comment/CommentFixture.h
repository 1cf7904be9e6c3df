#pragma once
// A text pane at display position 1 holding commentary entries, a drawing
// surface with its pens and the interface fonts: what the commentary pop-up
// and its menu need without the main window.
#include "panes/WindowBas.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace commenttest {

class CommentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an entry to pane 1's CommentRefs.
    static void AddEntry(const QString& key, const QString& content, const QString& tagMarks = {});
    // Fills the pop-up's content for the marker "C1-" + key (no window).
    static void Fill(const QString& key);
    // Opens the pop-up window for the marker at a main-window point.
    static void Open(const QString& key, QPoint spot = QPoint(100, 100));
    // The texts of the laid-out lines.
    static QStringList Lines();
    static QImage Face();

    QTemporaryDir config;
};

// `parts` drawn one after another from the left in the pop-up's plain look on
// its ground, in an image of `size`; `width` gets their summed width.
QImage PartsDrawn(const QStringList& parts, QSize size, int& width);

}  // namespace commenttest
