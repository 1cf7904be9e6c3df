#include "annotations/NotePadBas.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "startup/Public.h"
#include "startup/StepLog.h"

NotePadBasState& NotePadBas() {
    static NotePadBasState state;
    return state;
}

void ResetNotePadBasForTests() { NotePadBas() = NotePadBasState(); }

// Stand-in: the notes loader replaces it; until then a pane shows no notes.
void LoadWindowNotes(int position) { LogStep(QString("LoadWindowNotes %1").arg(position)); }

// Stand-in: the notes module stores the text into table "NotePad".
void SaveNoteContent(const QString& content) { LogStep("SaveNoteContent " + content); }

// Stand-in: the notes module deletes the note; until then it is only traced.
void DeleteCurrentNote(int position) { LogStep(QString("DeleteCurrentNote %1").arg(position)); }

namespace {

constexpr int kNoteIcon = 563;
constexpr int kCurrentNoteIcon = 564;

skin::TmpPict& NotePict() {
    static skin::TmpPict pict;
    return pict;
}

struct Anchor {
    qint32 line = 0;
    qint32 x = 0;  // from the text area's left
};

// The display line and x of a row's character: the word holding it, plus the
// width of the characters of that word before it, in the word's own face.
Anchor FindAnchor(int position, const WindowRec& r, qint32 row, qint32 character) {
    Anchor a;
    if (row < 1 || row > r.RowCount) return a;
    const VerseEntry& v = r.Rows[row];
    qint32 before = 0;
    for (qint32 line = v.FirstLine; line >= 1 && line <= v.LastLine && line <= r.LineCount; ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
            const WordEntry& word = r.Words[w];
            const int chars = CharCount(word.Text);
            a.line = line;
            a.x = word.X + word.Width;
            if (character < before + chars) {
                const platform::HDC dc = MemSurface().MemDC;
                platform::SelectObject(dc, GetWordFont(position, word.Tags));
                a.x = word.X + platform::GetTextExtentPoint32(dc, CharLeft(word.Text, character - before)).cx;
                return a;
            }
            before += chars;
        }
    }
    return a;  // past the row's end: after its last word
}

}  // namespace

void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position) {
    WindowRec& r = PaneAt(position);
    const platform::HDC dc = MemSurface().MemDC;
    r.NoteRects.assign(r.NoteCount + 1, platform::RECT());
    for (int i = 1; i <= r.NoteCount && i < int(r.Notes.size()); ++i) {
        const NoteRec& note = r.Notes[i];
        const Anchor a = FindAnchor(position, r, note.AnchorRow, note.AnchorChar);
        if (a.line == 0) continue;
        const qint32 y = yOrigin + (a.line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing) + note.IconY;
        if (y >= r.Height - r.TitleHeight || y <= -16) continue;
        const qint32 x = xOrigin + a.x + note.IconX;
        const int picture = i == r.CurNote ? kCurrentNoteIcon : kNoteIcon;
        skin::TmpPict& pict = NotePict();
        if (!pict.Load(picture)) continue;
        platform::BitBlt(dc, x, y, pict.Width(), pict.Height(), pict.Dc(), 0, 0, platform::SRCCOPY);
        const qint32 left = r.Left + x;
        const qint32 top = r.Top + r.TitleHeight + y;
        r.NoteRects[i] = platform::RECT{left, top, left + pict.Width(), top + pict.Height()};
    }
}
