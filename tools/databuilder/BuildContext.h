#pragma once
// What every part of a data build needs to know: where the sources are, where
// the data set goes, and the password of the version databases.
#include <QString>

namespace databuilder {

struct BuildContext {
    QString dataDir;          // output: the program's data folder ("data/")
    QString sourceDir;        // input: tools/databuilder/sources/
    QString versionPassword;  // password of every version database (no ";pwd=")
};

}  // namespace databuilder
