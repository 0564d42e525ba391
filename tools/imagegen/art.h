#pragma once
// Small drawing vocabulary shared by the icon and skin painters: a seeded
// random source (so every build paints the same pixels), value noise, and a
// few shapes and fills that several images reuse.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>
#include <utility>

namespace art {

// xorshift64*: portable and stable across standard libraries, unlike std:: distributions.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next();                               // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
    int below(int n) { return int(next() * n); }

private:
    quint64 m_state;
};

double noise(double x, double y, int seed);                 // smooth value noise in [0, 1]
double fbm(double x, double y, int seed, int octaves = 4);  // layered noise in [0, 1]

QColor mix(const QColor &a, const QColor &b, double t);
QColor withAlpha(QColor c, int alpha);

QImage canvas(int w, int h);  // transparent, premultiplied ARGB

using Stops = std::initializer_list<std::pair<qreal, QColor>>;
void fillVertical(QPainter &p, const QRectF &r, Stops stops);
void fillLinear(QPainter &p, const QRectF &r, QPointF from, QPointF to, Stops stops);
void glow(QPainter &p, QPointF centre, qreal radius, const QColor &colour);  // radial fade to nothing

QPainterPath heart(QPointF centre, qreal size);
QPainterPath star(QPointF centre, qreal outer, qreal inner, int points, qreal rotationDeg = -90);
QPainterPath leaf(QPointF base, qreal length, qreal width, qreal angleDeg);
QPainterPath cloud(QPointF centre, qreal size);

// Soft out-of-focus discs scattered over a region.
void bokeh(QPainter &p, Rng &rng, int count, const QRectF &region, qreal rMin, qreal rMax,
           const QColor &colour, int alphaMin, int alphaMax);
// Small stars: dots with an occasional cross-shaped glint.
void stars(QPainter &p, Rng &rng, int count, const QRectF &region, qreal scale);
// Fine film grain, keeps large gradients from banding once stored as JPEG.
void grain(QImage &img, int amount, int seed);

} // namespace art
