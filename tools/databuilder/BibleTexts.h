#pragma once
// The Bible texts of the data set: the version databases, "version.txt", and the
// tables of the main database derived from the texts ("VerseSum_", "outline_").
#include "platform/Dao.h"
#include "tools/databuilder/BuildContext.h"

namespace databuilder {

// Runs after the main database's own tables are written; `mainDb` is open
// read-write. Throws on any failure.
void BuildBibleTexts(const BuildContext& ctx, dao::Database& mainDb);

}  // namespace databuilder
