#pragma once
// What the notes' own files share: the anchor of a client point in a pane
// (placing and moving) and the measuring of the characters of a word, which
// the icons use too, so that an icon is drawn exactly where it was put.
#include "platform/Gdi.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

struct NoteRec;
struct WindowRec;
namespace dao {
class Database;
class Recordset;
}

namespace notepad {

// Where a note's icon stands: row and character of the pane's layout, and the
// icon's offset from that character's left edge and its line's top.
struct NoteAnchor {
    qint32 ParaghId = 0;
    qint32 WordId = 0;
    int X = 0;
    int Y = 0;
};

// The font a note measures a word in, from the word's style codes.
platform::HFONT NoteMeasureFont(const WindowRec& r, const QString& tags);

// Selects fonts into MemDC for measuring and gives the font found there back
// when it goes.
class NoteMeasure {
public:
    NoteMeasure();
    ~NoteMeasure();
    NoteMeasure(const NoteMeasure&) = delete;
    NoteMeasure& operator=(const NoteMeasure&) = delete;
    // The width of the first `chars` characters of `text` in the note font of `tags`.
    int LeftWidth(const WindowRec& r, const QString& tags, const QString& text, int chars);

private:
    platform::HDC dc_;
    platform::HGDIOBJ previous_ = 0;
    platform::HFONT selected_ = 0;
    bool changed_ = false;
};

// The anchor of client point (x, y): the nearest drawn line (by its top), the
// nearest character start on it; nothing when the pane has no drawn line, the
// line no character or no row.
std::optional<NoteAnchor> AnchorOfPoint(int position, float x, float y);

// The note of the current row of table "NotePad" (a query of all fields),
// identity included; VersionIndex is 0 for a version not installed.
NoteRec ReadNoteRow(dao::Recordset& row);

// The notes of `sql` (a query of table "NotePad") in its order. A row that
// cannot be read is passed over; when the query cannot run (a damaged page of
// the table), the notes are read one by one through index "Id" instead, those
// `wanted` accepts, and put in the query's order by `before` (when given). Either way the
// user is told once a run that notes were passed over (they stay stored as
// they are). Nothing when the table cannot be read at all. `expected`: room
// made beforehand for that many notes.
std::optional<std::vector<NoteRec>> ReadNotes(dao::Database& db, const QString& sql,
                                              const std::function<bool(const NoteRec&)>& wanted,
                                              const std::function<bool(const NoteRec&, const NoteRec&)>& before,
                                              size_t expected = 0);
// The number of rows of table "NotePad"; 0 when it cannot be counted.
size_t StoredNoteCount(dao::Database& db);

}  // namespace notepad
