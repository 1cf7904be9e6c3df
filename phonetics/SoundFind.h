#pragma once
// Between a reading's sound units and the playing pane's display: the first
// voiced unit at or after a line or word, the display line of a unit, and a
// unit drawn highlighted or normal with its pane scrolled to it. Release
// "2.0" only; they work on the pane at SoundPane (GetSoundUnitLine on the
// position given).
//
// What callers may rely on: the searches take the line and word by value and
// never change the caller's variables (a pane's verse pointer or first drawn
// line stays as it was); unit numbers run from 0 to the pane's SoundUnitCount.
#include <QtGlobal>

// The first voiced unit at or after (line, word) of a "BIBLE" pane; 0 when
// none. In paragraph layout with a word it looks from that word on without
// wrapping; otherwise from the line on, wrapping once to the top.
int FindVoicedUnitBible(qint32 line, qint32 word);
// The same for a "PINYIN" or "ZHUYIN" pane laid out in phonetic cells.
int FindVoicedUnitPinyin(qint32 line, qint32 word);
// The first voiced unit at or after the point in the pane at SoundPane, by its
// kind (0 for other kinds, -1 for a kind without a search).
int FindVoicedUnit(qint32 line, qint32 word);
// Draws the unit highlighted (on) or back in its normal look, first scrolling
// the pane when the unit's line is not among the drawn lines.
void HighlightSoundUnit(int unit, bool on);
// After the pane at a position was drawn anew (its image shows every unit
// normal): the unit lit there, while it is still the reading's lit unit and
// among the drawn lines, is lit again over the new image, so that no other
// drawing of the pane (a hover look going, a mark, a selection) leaves the
// spoken word unlit.
void LightAgainAfterPaneDrawn(int position);
// The pane's content was freed: the unit lit there is no longer its.
void ForgetLitUnitOf(int position);
// The display line of a unit in the pane at a position; 0 for other kinds and
// for a "BIBLE" unit whose word lies on no line.
qint32 GetSoundUnitLine(int position, int unit);
// Forgets the pixels kept under a highlighted unit (tests; a new window).
void ResetSoundFindForTests();
