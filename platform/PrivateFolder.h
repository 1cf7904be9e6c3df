#pragma once
// A folder of the user's own inside a shared one (the temporary folder): the
// program's files there are out of other users' reach, and what it removes
// from it is only what it put there.
//
// What callers may rely on:
//  - a folder counts as private only when it is a real folder (not a link to
//    one), owned by the user the program runs as, and open to nobody else;
//  - MakePrivateFolder creates the folder exclusively, never takes over one
//    made by someone else, and never follows a link planted in its place.
#include <QString>

namespace platform {

// Whether `folder` (a path, with or without a final "/") is private as above.
bool IsPrivateFolder(const QString& folder);
// Makes `folder` (its parent must exist) readable, writable and searchable by
// the user alone, or takes one that IsPrivateFolder already; false when it is
// another's, a link, a file, open to others, or cannot be made (`reason`,
// when given, then says why: the system's words where it refused).
bool MakePrivateFolder(const QString& folder, QString* reason = nullptr);
// Whether something that is not a private folder of the user's stands at
// `folder` (another user's folder, a link, a file): the name is taken.
bool IsTakenFromTheUser(const QString& folder);
// Makes a new private folder under a name no one can foresee: `prefix` and
// six random characters (mkdtemp). Its path without a final "/", or "" with
// the system's words in `reason`.
QString MakeFreshPrivateFolder(const QString& prefix, QString* reason = nullptr);
// A name for a folder of this user tied to `key`: prefix, "-", the user's id,
// "-", 16 hex digits of the key's SHA-256 (the same key gives the same name).
QString UserKeyedFolderName(const QString& prefix, const QString& key);

}  // namespace platform
