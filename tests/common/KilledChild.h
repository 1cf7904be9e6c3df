// A child process killed at a random moment of its work: the child reports
// each step as a line "<letter> <generation>" on a pipe, the parent reads
// those lines, kills the child with SIGKILL and reads what it wrote last.
#pragma once

#include <QByteArray>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fixture {

// One step of the child; a write that fails ends the child.
inline void ReportStep(int out, char letter, int generation) {
    const QByteArray line = QByteArray(1, letter) + ' ' + QByteArray::number(generation) + '\n';
    if (write(out, line.constData(), size_t(line.size())) < 0) _exit(2);
}

class KilledChild {
public:
    // Forks; the child runs `work` with the pipe's writing end and never returns.
    explicit KilledChild(const std::function<void(int out)>& work) {
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            work(ends[1]);
            _exit(1);
        }
        close(ends[1]);
        in_ = ends[0];
    }
    ~KilledChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0) close(in_);
    }
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;

    bool Started() const { return pid_ > 0 && in_ >= 0; }

    // Hands each line to onLine until it returns true or the pipe ends.
    void ReadLines(const std::function<bool(char letter, int generation)>& onLine) {
        char buffer[256];
        for (;;) {
            for (qsizetype nl; (nl = pending_.indexOf('\n')) >= 0;) {
                const QByteArray line = pending_.left(nl);
                pending_.remove(0, nl + 1);
                if (!line.isEmpty() && onLine(line[0], line.mid(2).toInt())) return;
            }
            const ssize_t n = read(in_, buffer, sizeof buffer);
            if (n <= 0) return;
            pending_.append(buffer, int(n));
        }
    }

    // Kills the child and reaps it; true when it died of the signal (it was
    // still at work), false when it had ended by itself.
    bool Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        reaped_ = true;
        return WIFSIGNALED(status_);
    }
    int ExitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    QByteArray pending_;
};

}  // namespace fixture
