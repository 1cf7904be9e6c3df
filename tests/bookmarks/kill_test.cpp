// A program killed while it adds bookmarks loses none that were stored before
// the kill, and leaves a table every row of which reads back.
#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkContent.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "tests/bookmarks/BookMarkFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace bookmarks_fixture;

TEST(BookMarkKill, AKillDuringWritesLosesNothingStoredBefore) {
    fixture::ProgramFolder folder;
    fixture::ResetProgramState(folder.Config());
    const QString path = folder.Data() + "vorla.idx";
    QList<qint32> before;
    {
        auto db = dao::OpenDatabase(path, true, false, QString(";pwd=") + fixture::kMainPassword);
        CreateBookMarkTable(*db);
        for (int i = 1; i <= 3; ++i)
            before << InsertRow(*db, QString("kept %1").arg(i), "d", WriteBookMarkContent(SampleView(i)));
        db->Close();
    }

    QProcess writer;
    writer.setProgram(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/bookmark_writer");
    writer.setArguments({path, fixture::kMainPassword});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    QSet<qint32> reported;
    while (reported.size() < 40 && writer.state() == QProcess::Running) {
        if (!writer.canReadLine() && !writer.waitForReadyRead(10000)) break;
        while (writer.canReadLine()) {
            const QString line = QString::fromLatin1(writer.readLine()).trimmed();
            if (line.startsWith("stored ")) reported << line.mid(7).toInt();
        }
    }
    writer.kill();  // SIGKILL: no clean-up runs in the writer
    writer.waitForFinished();
    ASSERT_GE(reported.size(), 40) << writer.readAllStandardError().toStdString();

    fixture::OpenMainDb(path);
    const QList<qint32> ids = StoredIds(*MainBas().MainDb);
    for (qint32 id : before) EXPECT_TRUE(ids.contains(id)) << id;
    for (qint32 id : reported) EXPECT_TRUE(ids.contains(id)) << id;
    ReadBookMark();
    EXPECT_EQ(BookMarkBas().LineCount, ids.size()) << "every stored row reads back";
    EXPECT_EQ(BookMarkBas().Recs[1].BkMkTitle, "kept 1");
    MainBas().MainDb->Close();
    MainBas().MainDb.reset();
}

}  // namespace
