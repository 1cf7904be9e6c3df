/*
 * Runs a whole data build in order: the data folder, the sign list copied byte for byte, the help
 * pages, then the main database, into which the Bible texts step writes through a callback. A step
 * that throws ends the build, so a bad help source leaves an existing main database as it was.
 */
#include "tools/databuilder/DataBuild.h"

#include "tools/databuilder/BibleTexts.h"
#include "tools/databuilder/HelpPages.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>

namespace databuilder {

namespace {

// "pysign.txt" goes out as written in the sources (plain text, one sign a line).
void WritePinyinSigns(const BuildContext& ctx) {
    const QString source = QDir(ctx.sourceDir).filePath("main/pysign.txt");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) throw SourceError(source, 0, "cannot read: " + in.errorString());
    const QByteArray content = in.readAll();
    const QString target = QDir(ctx.dataDir).filePath("pysign.txt");
    QFile outFile(target);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || outFile.write(content) != content.size())
        throw SourceError(target, 0, "cannot write: " + outFile.errorString());
}

}  // namespace

QString PasswordOf(const QString& connect) {
    // ";pwd=abc" gives "abc": the prefix is 5 characters, matched case and all. A string without
    // it comes back whole.
    static const QString prefix = ";pwd=";
    return connect.startsWith(prefix) ? connect.mid(prefix.size()) : connect;
}

MainDbOutcome RunDataBuild(const BuildContext& ctx, const QString& mainPassword, QTextStream& out) {
    if (!QDir().mkpath(ctx.dataDir)) throw SourceError(ctx.dataDir, 0, "cannot create the data folder");
    WritePinyinSigns(ctx);
    WriteHelpPages(ctx);
    return BuildMainDatabase(ctx, mainPassword,
                             [&ctx](dao::Database& db) { BuildBibleTexts(ctx, db); }, out);
}

}  // namespace databuilder
