#pragma once
// The commentary pop-up's shared part: its drawing resources (colours, brush,
// five fonts, the Chinese character cell), the layout record that holds a
// laid-out entry between filling and drawing, the text shown, and the
// globals the opener, the leave check and the menu read and write.
//
// What callers may rely on:
//  - the resources are made once, at the pop-up's first opening of the run,
//    and freed only by ReleaseCommentRes (the shutdown);
//  - CommentText is exactly the entry's text as shown (content signs 5 and 6
//    replaced by "(" and ")"), paragraphs joined by CR LF: what the menu copies.
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <QPoint>
#include <QString>
#include <vector>

struct CommentLayoutRec {
    int ChineseText = 0;    // -1: character wrap
    int EdgeAllowance = 10; // how far one character may pass the wrap width (Chinese)
    int CommentResMade = 0; // -1 once InitCommentRes made the resources
    int WrapWidth = 200;    // 200, 270 or 350
    qint32 MarginLeft = 10;
    qint32 MarginTop = 5;
    qint32 BlockWidth = 0;
    qint32 BlockHeight = 0;
    platform::COLORREF CommentBkgColor = platform::RGB(255, 255, 223);
    platform::COLORREF CommentTextColor = platform::RGB(0, 127, 127);
    platform::COLORREF LinkColor = platform::RGB(139, 99, 16);
    platform::COLORREF L1Color = platform::RGB(0, 40, 70);
    platform::HBRUSH BkgBrush = 0;
    qint32 LineGap = 0;     // 0 or 3
    qint32 HangIndent = 0;
    std::vector<VerseEntry> Paras{VerseEntry()};    // 1..ParaCount
    std::vector<WordEntry> Pieces{WordEntry()};     // 1..PieceCount
    std::vector<LineEntry> TextLines{LineEntry()};  // 1..TextLineCount
    qint32 ParaCount = 0, PieceCount = 0, TextLineCount = 0;
    platform::HFONT ItalicFont = 0, BoldFont = 0, BoldItalicFont = 0, PlainFont = 0, SerifFont = 0;
    int CharCellWidth = 0;
    int CharCellHeight = 0;
};

struct CommentBasState {
    CommentLayoutRec CommentLayout;
    QString CommentText;        // the text shown, as the menu copies it
    int CommentFrmOpen = 0;     // -1 from the pop-up's load to its unload
    QPoint CommentSpot;         // mouse point (main window client pixels) it is placed at
    int CommentWin = 0;         // display position of the pane whose marker is shown
    QString CommentHotSpot;     // the marker's hot-spot code ("C" + label + "-" + key)
    int MenuFrmOpen = 0;        // -1 while the pop-up's menu is loaded
    // CommentLeaveCount, NotepadSent and CommentDragging, which the main
    // window's leave check reads too, live in CommentPopUp().
};

CommentBasState& CommentBas();
// Frees the resources made and gives every field its start value (tests).
void ResetCommentBasForTests();

// Makes the resources once (CommentPopUp's NotepadSent and CommentDragging 0
// at that time).
void InitCommentRes();
// Deletes the brush and the fonts when they were made.
void ReleaseCommentRes();
