#pragma once
// Every image of the application, painted from code. Each entry names the file
// it is written to (the resource alias is the file name without a .png or .jpg
// suffix) and the painter that makes it.

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

struct ImageEntry {
    QString file;                   // relative to the output folder, e.g. "skin/19_big.jpg"
    std::function<QImage()> paint;
};

QList<ImageEntry> allImages();

// Skins 0..23, painted at the given size; the large resource is 1440 × 900.
constexpr int SkinCount = 24;
constexpr QSize BigSkinSize(1440, 900);
constexpr QSize SmallSkinSize(200, 125);
QImage paintSkin(int n, QSize size);

// Product mark (rounded square with the yuan sign) at any size.
QImage paintMark(int size);

// Writes a Windows icon file holding the mark at several sizes.
bool writeIco(const QString &fileName, const QList<QImage> &images);

// Readability of white text on a skin's title band: relative luminance (0 dark,
// 1 white) over the top part of the image that the title bar shows.
constexpr double TitleBandFraction = 0.17;  // 100 of 600 pixels at the smallest window
constexpr double MaxBandMean = 0.16;
constexpr double MaxBandP90 = 0.30;
struct BandLight {
    double mean = 0;
    double p90 = 0;
};
BandLight measureTitleBand(const QImage &img);
