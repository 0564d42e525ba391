// The images the application loads by resource path: every path is present,
// decodes as the kind and size the widgets expect, and the skins leave white
// title text readable. Linking the static `resources` target must be enough
// for all of them to be there.

#include "testsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void images_data();
    void images();
    void buttonStrips_data();
    void buttonStrips();
    void skins_data();
    void skins();
    void skinsAreDistinct();
    void iconFile();
};

void TestResources::images_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    const QSize strip(128, 26);
    const struct { const char *path; QSize size; } rows[] = {
        {":/img/kelm", {96, 96}}, {":/img/logo", {64, 64}}, {":/img/banner", {800, 80}},
        {":/sysButton/skin_button", strip}, {":/sysButton/main_menu", strip}, {":/sysButton/min_button", strip},
        {":/sysButton/max_button", strip}, {":/sysButton/close_button", strip}, {":/sysButton/close", strip},
        {":/sysButton/close24", {16, 16}}, {":/sysButton/add24", {16, 16}},
        {":/sysButton/plus", {24, 24}}, {":/sysButton/subtract", {24, 24}}, {":/sysButton/star", {24, 24}},
        {":/sysButton/divide", {24, 24}}, {":/sysButton/equal", {24, 24}}, {":/sysButton/great", {24, 24}},
        {":/sysButton/little", {24, 24}}, {":/sysButton/unequal", {24, 24}}, {":/sysButton/lblacket", {24, 24}},
        {":/sysButton/rblacket", {24, 24}},
        {":/toolWidget/singlecalc_free", {60, 44}}, {":/toolWidget/batchcalc_free", {60, 44}},
        {":/toolWidget/fullscreen", {32, 32}}, {":/toolWidget/exitfullscreen", {32, 32}},
        {":/mainMenu/help", {16, 16}}, {":/mainMenu/about", {16, 16}},
        {":/contentWidget/calc", {45, 45}}, {":/contentWidget/import", {45, 42}}, {":/contentWidget/export", {45, 42}},
        {":/contentWidget/wizard", {48, 50}}, {":/contentWidget/database", {32, 32}},
        {":/contentWidget/constant", {32, 32}}, {":/contentWidget/math", {32, 32}}, {":/contentWidget/function", {32, 32}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.path) << QString::fromLatin1(row.path) << row.size;
}

void TestResources::images()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QCOMPARE(QImageReader(path).format(), QByteArray("png"));
    const QPixmap pixmap(path);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), size);
    // Not a blank canvas: something on it is visible.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    bool visible = false;
    for (int y = 0; y < image.height() && !visible; ++y)
        for (int x = 0; x < image.width() && !visible; ++x)
            visible = qAlpha(image.pixel(x, y)) > 128;
    QVERIFY(visible);
}

void TestResources::buttonStrips_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : {"skin_button", "main_menu", "min_button", "max_button", "close_button", "close"})
        QTest::newRow(name) << u":/sysButton/"_s + QLatin1String(name);
}

// A strip holds normal, hover, pressed and disabled frames side by side; a
// button shows one frame, so all four must differ from each other.
void TestResources::buttonStrips()
{
    QFETCH(QString, path);
    const QImage strip = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(strip.width() % 4, 0);
    const int w = strip.width() / 4;
    QList<QImage> frames;
    for (int state = 0; state < 4; ++state)
        frames.append(strip.copy(state * w, 0, w, strip.height()));
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            QVERIFY2(frames[a] != frames[b], qPrintable(u"frames %1 and %2 are the same"_s.arg(a).arg(b)));
}

void TestResources::skins_data()
{
    QTest::addColumn<int>("n");
    for (int n = 0; n < 24; ++n)
        QTest::addRow("skin %d", n) << n;
}

static double luminance(QRgb c)
{
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

void TestResources::skins()
{
    QFETCH(int, n);
    const QString small = u":/skin/%1"_s.arg(n);
    const QString big = small + u"_big"_s;
    QCOMPARE(QImageReader(big).format(), QByteArray("jpeg"));
    QCOMPARE(QPixmap(small).size(), QSize(200, 125));
    const QPixmap pixmap(big);
    QCOMPARE(pixmap.size(), QSize(1440, 900));

    // The window stretches the skin over itself and shows its top behind the
    // 100-pixel title bar; at the smallest window (600 high) that is the top
    // sixth of the image. White text there needs a dark ground: a mean
    // luminance of 0.18 gives white a contrast of about 4.5 to 1.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const int rows = image.height() * 100 / 600;
    std::vector<double> values;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image.width(); x += 2)
            values.push_back(luminance(image.pixel(x, y)));
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() * 9 / 10), values.end());
    const double p90 = values[values.size() * 9 / 10];
    QVERIFY2(mean <= 0.18 && p90 <= 0.34, qPrintable(u"title band too light: mean %1, 90th percentile %2"_s.arg(mean).arg(p90)));
}

void TestResources::skinsAreDistinct()
{
    QSet<QByteArray> seen;
    for (int n = 0; n < 24; ++n) {
        const QImage image(u":/skin/%1_big"_s.arg(n));
        QVERIFY(!image.isNull());
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
        QVERIFY2(!seen.contains(digest), qPrintable(u"skin %1 repeats an earlier one"_s.arg(n)));
        seen.insert(digest);
    }
}

// The window icon is a real Windows icon file with the sizes desktops ask for.
void TestResources::iconFile()
{
    QImageReader reader(u":/img/kelm.ico"_s);
    QCOMPARE(reader.format(), QByteArray("ico"));
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.hasAlphaChannel());
        sizes.insert(image.width());
    }
    QCOMPARE(sizes, QSet<int>({16, 24, 32, 48, 64, 128, 256}));
    const QIcon icon(u":/img/kelm.ico"_s);
    QCOMPARE(icon.pixmap(32, 32).size(), QSize(32, 32));
}

VARO_TEST_MAIN(TestResources)
#include "tst_resources.moc"
