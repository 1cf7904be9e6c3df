// Adds bookmarks to a main database without end, printing "stored <id>" after
// each one the database took, until it is killed. Used by kill_test.
#include "annotations/BookMarkBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    MainBas().MainDb = dao::OpenDatabase(QString::fromLocal8Bit(argv[1]), true, false,
                                         QString(";pwd=") + QString::fromLocal8Bit(argv[2]));
    ReadBookMark();
    for (;;) {
        if (!AddBookMark()) return 1;
        const BookMarkState& s = BookMarkBas();
        std::printf("stored %d\n", s.Recs[size_t(s.Lines[size_t(s.LineCount)].Node)].BkMkId);
        std::fflush(stdout);
    }
}
