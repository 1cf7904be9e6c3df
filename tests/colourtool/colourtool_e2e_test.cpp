// The real Ketrin started headless beside a small data folder: the colour
// tool opened from the toolbar sets pane 1's background, Esc closes the tool
// and then quits, the settings hold the colour, and the next start paints it.
#include "platform/Gdi.h"
#include "tests/common/ProgramRun.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
    return n;
}

// Select all of a number box's text and type a number over it, then Enter.
QString TypeInto(const QString& boxCentre, int value) {
    return "press:DIYFrm:" + boxCentre + ";keys:DIYFrm:End Backspace Backspace Backspace " +
           QString::number(value).split("", Qt::SkipEmptyParts).join(' ') + " Return";
}

TEST(ColourToolEndToEnd, ABackgroundSetInTheToolIsStoredAndShownAtTheNextStart) {
    fixture::ProgramRun k;
    k.SetSetting("BkgColor1", QString::number(platform::RGB(10, 20, 30)));
    const QString idle = k.File("idle");
    const QStringList actions = {
        "touch:" + idle,
        "click:19",  // the colour tool's toolbar button
        "shown:DIYFrm",
        "press:DIYFrm:18,91",  // the background option
        TypeInto("122,44", 200),
        TypeInto("122,69", 30),
        TypeInto("122,93", 170),
        "settle",
        "key:Escape",  // closes the colour tool
        "settle",
        "key:Escape",  // quits
    };
    ASSERT_EQ(k.Run(actions.join(';')), 0);
    ASSERT_TRUE(QFile::exists(idle));
    const platform::COLORREF chosen = platform::RGB(200, 30, 170);
    EXPECT_EQ(k.StoredSetting("BkgColor1"), QString::number(chosen));

    const QString shot = k.File("next-start.png");
    ASSERT_EQ(k.Run("settle;grab:" + shot + ";key:Escape"), 0);
    const QImage face(shot);
    ASSERT_FALSE(face.isNull());
    EXPECT_GT(CountColour(face, qRgb(200, 30, 170)), face.width() * face.height() / 4)
        << "pane 1's body in the chosen colour";
}

}  // namespace
