/*
 * Paints a tip onto an image in memory and returns it encoded as PNG. The layers go from back to
 * front: gradient, frame, title with a line under it, then the wrapped text.
 */
#include "tools/databuilder/TipsPictures.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace databuilder {

namespace {

QFont TipFont(int pixelSize, bool bold) {
    QFont font;
    // Tried in order; the families cover Chinese text, and which of them is installed decides the
    // look.
    font.setFamilies({"Noto Sans CJK SC", "WenQuanYi Zen Hei", "AR PL UMing CN", "AR PL UKai CN"});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Same pixels on every run: no subpixel or hinting differences by screen.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

}  // namespace

QByteArray DrawTipPicture(const QString& title, const QString& text) {
    QImage image(kTipWidth, kTipHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 0, kTipHeight);
    background.setColorAt(0, QColor(250, 252, 255));
    background.setColorAt(1, QColor(222, 233, 243));
    // A new QImage has undefined pixels, so this fill must cover the whole area.
    painter.fillRect(image.rect(), background);
    painter.setPen(QColor(140, 159, 173));
    // A one-pixel outline reaches one pixel beyond the given width and height, so without the -1
    // the right and bottom edges would fall outside the image.
    painter.drawRect(0, 0, kTipWidth - 1, kTipHeight - 1);

    painter.setPen(QColor(8, 32, 52));
    painter.setFont(TipFont(16, true));
    const QRect titleRect(12, 8, kTipWidth - 24, 22);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setPen(QColor(58, 107, 149));
    // Ends at column 297, the last one of the title's 286-pixel width.
    painter.drawLine(12, 33, kTipWidth - 13, 33);

    painter.setPen(QColor(8, 32, 52));
    painter.setFont(TipFont(13, false));
    const QRect textRect(12, 40, kTipWidth - 24, kTipHeight - 48);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    // Painting must have ended before the image is saved.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace databuilder
