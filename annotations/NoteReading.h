#pragma once
// Where a note stands in the reading of its chapter, in one measure whichever
// layout stored it. A note's anchor row counts verse rows when it was placed
// verse by verse and paragraph and heading rows when it was placed by
// paragraph, so the stored anchors of the two layouts cannot be compared
// with each other; their places in reading terms can.
//
// What callers may rely on:
//  - places compare in reading order: by verse, then by the character in
//    the verse's text; both layouts count a verse number laid out in a row
//    among the row's characters, and neither's place counts it in the verse:
//    a heading, and a verse number, stand just before the first character of
//    what follows them (a verse number on a later piece of a verse, as after
//    a psalm's superscription, after the characters of the pieces before it);
//  - a "BIBLE" note is placed through its chapter's paragraph table and
//    verse texts in the version's database, read once a run per chapter (the
//    chapters that a list needs are read book by book, each book's tables
//    once); a list reads only the chapters that hold notes of both layouts,
//    and the notes of other kinds need nothing read;
//  - notes of one kind and layout keep the order their rows and characters
//    give, strictly (SameMeasure: their anchors compare as their places do),
//    so an order made before a chapter was read stays an order afterwards;
//  - a note whose chapter cannot be read, or whose row the chapter lacks,
//    comes after the readable ones of its chapter, by row and character.
#include <array>
#include <vector>

struct NoteRec;

// Compared in this order: the verse; the character in it (from 1) on or
// before which the note stands; 1 on that character, 0 before it (on a
// heading, a verse number, past the end of the row before); then, before
// it, the note's row and character, which keep such notes in row order.
using ReadingPlace = std::array<int, 5>;

ReadingPlace NoteReadingPlace(const NoteRec& note);

// Whether the stored anchors of a and b (row, then character) already compare
// as their places in reading terms do: the same kind placed in the same layout.
bool SameMeasure(const NoteRec& a, const NoteRec& b);

// Reads every chapter that the notes at entries first..last need, so that the
// places worked out next all use the same chapters (one measure in one sort).
void PrepareReadingPlaces(const std::vector<const NoteRec*>& notes, int first, int last);

// Forgets the chapters read (tests; they are kept for the run otherwise).
void ForgetReadingPlaces();
