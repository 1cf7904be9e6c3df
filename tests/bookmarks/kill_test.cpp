// A program killed while it adds bookmarks loses none that were stored before
// the kill, and leaves a table every row of which reads back.
#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkContent.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "tests/bookmarks/BookMarkFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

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

    // Killed after a random number of stores, at a random moment of the next.
    std::mt19937 random(20261214);
    const int stores = 20 + int(random() % 21);
    QProcess writer;
    writer.setProgram(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/bookmark_writer");
    writer.setArguments({path, fixture::kMainPassword});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted(60000)) << "waited 60 s for the writer to start: "
                                              << writer.errorString().toStdString();
    QSet<qint32> reported;
    auto take = [&] {
        while (writer.canReadLine()) {
            const QString line = QString::fromLatin1(writer.readLine()).trimmed();
            if (line.startsWith("stored ")) reported << line.mid(7).toInt();
        }
    };
    const QDeadlineTimer deadline(120000);
    for (take(); reported.size() < stores; take()) {
        ASSERT_EQ(writer.state(), QProcess::Running)
            << "the writer ended after " << reported.size() << " stores: "
            << writer.readAllStandardError().toStdString();
        ASSERT_FALSE(deadline.hasExpired()) << "waited 120 s for " << stores << " stores, " << reported.size()
                                            << " came: " << writer.readAllStandardError().toStdString();
        writer.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    writer.kill();  // SIGKILL: no clean-up runs in the writer
    ASSERT_TRUE(writer.waitForFinished(60000)) << "waited 60 s for the killed writer to end";
    take();  // stores it said before the kill and the test had not read yet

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
