#pragma once
// What tells the two editions apart. Everything else is the same code.
#include <QString>

struct Edition {
    QString exeName;          // "Palvo" or "Ketrin"
    int charsPerHanzi = 1;    // string positions one Chinese character takes
    QString godChar;          // the one-character literals for God, simplified and I
    QString simplifiedChar;
    QString meChar;
    QString toolFontName;     // window font of the colour tool and the tips picture
    int toolFontCharset = 0;  // 0 default, 136 Big5
};

Edition PalvoEdition();
Edition KetrinEdition();

// The edition this process runs as; set once by the entry (and by tests).
const Edition& CurrentEdition();
void SetCurrentEdition(const Edition& edition);
