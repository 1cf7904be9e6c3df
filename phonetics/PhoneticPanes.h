#pragma once
// The phonetic panes ("PINYIN", "ZHUYIN") as kinds of pane, and what every
// pane asks of the phonetics (the phonetic faces, the reading that plays),
// filled into the pane kinds (panes/PaneKinds.h) at start.
//
// What callers may rely on: the two kinds read a chapter's verses as "BIBLE"
// does; under release "1.0" they lay out and draw as plain text, no phonetic
// database is opened and no phonetic face made.

// Fills the rows of "PINYIN" and "ZHUYIN" and the pane-set hooks.
void RegisterPhoneticPaneKinds();
