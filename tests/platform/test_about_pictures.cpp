// The About box's pictures carry the pixels of the screen they are for: on a
// 2x screen twice as many, drawn at that size rather than enlarged.

#include "about_pictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// How many pixels of a picture are neither fully clear nor fully covered:
// the edges' shading, which a picture drawn at its size keeps one pixel wide
// and an enlarged one smears over two.
int ShadedPixels(const QImage &image)
{
    int shaded = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            shaded += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    return shaded;
}

TEST(AboutPictures, A2xScreenGetsPicturesDrawnAtItsPixels)
{
    const std::vector<std::pair<const char *, std::function<QPixmap(qreal)>>> pictures = {
        {"logo", [](qreal ratio) { return AboutPictures::Logo(64, ratio); }},
        {"banner", [](qreal ratio) { return AboutPictures::Banner(QSize(300, 64), ratio); }},
        {"envelope", [](qreal ratio) { return AboutPictures::Envelope(QSize(40, 28), ratio); }}};
    for (const auto &[name, draw] : pictures) {
        SCOPED_TRACE(name);
        const QPixmap single = draw(1.0);
        const QPixmap twice = draw(2.0);
        EXPECT_EQ(twice.devicePixelRatio(), 2.0);
        EXPECT_EQ(twice.size(), single.size() * 2);
        // Same place in window units on either screen.
        EXPECT_EQ(twice.deviceIndependentSize(), single.deviceIndependentSize());
        // Sharper than the 1x picture enlarged: fewer shaded edge pixels.
        const QImage enlarged =
            single.toImage().scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(ShadedPixels(twice.toImage()), ShadedPixels(enlarged));
    }
}

} // namespace
