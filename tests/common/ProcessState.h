// The state of another process, as the system shows it in /proc.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fixture {

// The state letter of process `pid` ('R', 'S', 'T' stopped, 'Z' ended and
// waiting to be reaped ...), or 0 when there is no such process.
inline char ProcessState(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // After the command's name, which may hold anything.
    const qsizetype after = line.lastIndexOf(')');
    return after >= 0 && after + 2 < line.size() ? line[after + 2] : 0;
}

}  // namespace fixture
