#pragma once
// One whole data build: the data folder with the main database, "pysign.txt",
// the user guide's pages in "help/" and (through the Bible texts step) the
// version databases.
#include "tools/databuilder/BuildContext.h"
#include "tools/databuilder/MainDatabase.h"

#include <QTextStream>

namespace databuilder {

// Throws SourceError or DaoError on any failure.
MainDbOutcome RunDataBuild(const BuildContext& ctx, const QString& mainPassword, QTextStream& out);

// The password inside a connect string ";pwd=...".
QString PasswordOf(const QString& connect);

}  // namespace databuilder
