#pragma once
// A text pane ready for line layout, shared by the layout tests and the
// layout benchmark: pane position 1 is CurDrawWin, MemDC is a real off-screen
// surface, the pane's faces are made from a face name and height the way the
// pane fonts are, and the sign lists are those of the data set.
//
// Texts go in and come out as Unicode; in between they are program text of
// the edition chosen with SetEdition (Palvo: GBK byte pairs).
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class LayoutPane {
public:
    LayoutPane();
    ~LayoutPane();
    LayoutPane(const LayoutPane&) = delete;
    LayoutPane& operator=(const LayoutPane&) = delete;

    WindowRec& Rec() const;

    // 1 (Ketrin) or 2 (Palvo); also converts the sign lists. Call before adding rows.
    void SetEdition(int charsPerHanzi);
    // The pane's faces (normal, italic, bold italic, bold, small, Arial) and
    // CellWidth, as the pane fonts make them.
    void SetFonts(const QString& face, int size);
    // Text width; LinesPerPage and LeftMargin keep what the caller sets.
    void SetTextWidth(int width) { Rec().TextRect.W = width; }

    // Width of a Unicode text in one of the pane's faces.
    int Measure(const QString& unicode, platform::HFONT face) const;

    // Appends a row; marks are {start, length, code} in characters.
    qint32 AddRow(const QString& unicode, const QString& label = "", const QString& rowId = "",
                  const std::vector<MarkEntry>& marks = {});
    void ClearRows();

    void Layout();
    void Relayout();

    // Each line's pieces as Unicode, joined by "|".
    QStringList Lines() const;
    // The pieces of a line.
    std::vector<WordEntry> Pieces(qint32 line) const;
    // Characters of the row before each line's first character (CharCount of
    // the pieces before it, verse labels left out), one entry per line.
    std::vector<int> LineOffsets() const;
    // What no layout may give, one text per fault: a row whose pieces do not
    // spell its text in order, pieces of a line that do not follow each other
    // (X of each = X + Width of the one before), a Width that is not the
    // piece's measured width in its face, rows whose lines do not follow.
    QStringList Faults() const;

private:
    void FreeFonts();
    platform::HDC dc_ = 0;
    platform::HBITMAP bitmap_ = 0;
};

// The sign lists of the data set (big5string column: the forms of the
// traditional sample text), as Unicode.
QStringList DataSetSigns(const QString& table);

// Verses of one chapter of the bundled Chinese sample: {label, Unicode text}.
std::vector<std::pair<QString, QString>> ChineseSampleChapter(int book, int chapter);
