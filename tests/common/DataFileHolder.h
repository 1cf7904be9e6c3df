#pragma once
// Starts tests/data_file_holder on `path`: a process that holds the file as a
// writing copy of the program does until its input is closed. Whether it
// holds it shows as "held" on its output.
#include <QProcess>
#include <QString>

namespace fixture {

inline void StartDataFileHolder(QProcess& holder, const QString& path) {
    holder.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/data_file_holder", {path});
}

}  // namespace fixture
