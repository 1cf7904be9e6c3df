// The least a program on this toolkit does to start: a frameless window of
// the screen's size, painted white with one line of Chinese in the program's
// Chinese face, that quits 50 ms after its first paint (as the start-up
// measure's test hook quits 50 ms after the window's first activation).
// startbench.sh times it beside the program as the floor of any start.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() : QWidget(nullptr, Qt::FramelessWindowHint) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font("Noto Serif CJK TC");
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(40, 60, QStringLiteral(u"有一個法利賽人，名叫尼哥底母，是猶太人的官。"));
        if (!painted_) QTimer::singleShot(50, qApp, &QApplication::quit);
        painted_ = true;
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}
