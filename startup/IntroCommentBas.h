#pragma once
// Book introductions (one row per line of table "Intro") and commentary rows.
#include <QString>
#include <QStringList>

// Cuts a text into lines at CR LF (a CR and the character after it); a line
// break at the very end makes no empty last line.
QStringList SplitCrLfLines(const QString& text);
// Loads the introduction of the pane's book (pane at CurDrawWin); TagRs is
// open on table "Intro".
void LoadIntroRows();
// Loads the commentary entries of the pane's chapter as rows (kind "COMMENT").
void LoadCommentRows();
// The first chapter from `chapter` in the direction of `step` (-1, 0, 1) that
// has commentary in the pane's book; `chapter` when none has.
int FindCommentChapter(int position, int chapter, int step);
