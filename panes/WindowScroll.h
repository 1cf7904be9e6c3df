#pragma once
// Where a pane stands in its text and how panes move together: text positions
// of words and of the top line, scrolling to a span, scrolling while the text
// is dragged, and linked panes following the pane that moved.
//
// A TextPos is row ":" offset "-" length, offset and length counted in
// characters as CharCount counts them.
#include <QString>

// The TextPos of word `word` on display line `line`; "" when the pane has no rows.
QString GetHotSpotPos(int position, qint32 line, qint32 word);
// The TextPos (length 1) of the first character of the first drawn line; ""
// when no row holds that line.
QString GetTopTextPos(int position);
// Scrolls the pane so that the span is on the page; a span already on the
// page, or one that cannot be found in its row, leaves the top line alone.
void GotoTextPos(int position, const QString& textPos);
// Scrolls the pane while its text is dragged: the new top line follows the
// mouse by whole line heights; linked panes follow and the verse pointer stays
// on the page.
void DragScrollValue(int position, qint32 startTopLine, float mouseY, int startY);
// Lets every other linked pane follow the pane at `moved`. With redrawNow
// false linked Bible panes only take the position text and are marked for
// reloading. `skip` names a position that does not follow (-1 for none).
void SyncLinkedWindows(int moved, bool redrawNow, int skip);
// How a linked pane follows the pane `moved` (the rows of the text kinds):
// a verse pane takes the position text (and its chapter, reloaded, when it
// differs); an introduction the book; a commentary of the same version the
// chapter and the entry the moved pane shows first. With redrawNow false the
// pane is only marked for reloading (a verse pane, an introduction) or
// takes the book and chapter (a commentary).
void FollowVersePane(int moved, int target, bool redrawNow);
void FollowIntroPane(int moved, int target, bool redrawNow);
void FollowCommentPane(int moved, int target, bool redrawNow);
// The row of the target pane's commentary entry that the moved pane shows
// first on its page; 0 when none.
int FindLinkedComment(int moved, int target);
