#include "helpbook.h"

#include "lawfigures.h"
#include "version.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Page geometry of A4 in millimetres.
constexpr double kPageWidth = 210, kPageHeight = 297;
constexpr double kMarginSide = 22, kMarginTop = 26, kMarginBottom = 24;
constexpr double kHeaderLine = 17; // rule under the running header
constexpr double kFooterBase = 283; // baseline of the page number
constexpr int kResolution = 600;

// Lengths in the HTML (image sizes) are CSS pixels of 1/96 inch.
constexpr double kCssPixelsPerMm = 96 / 25.4;
constexpr double kBodyWidthMm = kPageWidth - 2 * kMarginSide;
constexpr double kBodyHeightMm = kPageHeight - kMarginTop - kMarginBottom;

const QString kProduct = u"Varo个人所得税计算器"_s;
const QColor kAccent(0, 104, 201);
const QColor kInk(34, 34, 34);
const QColor kMuted(120, 128, 140);

double deviceUnitsPerMm() { return kResolution / 25.4; }

bool readText(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u"cannot read %1: %2"_s.arg(path, f.errorString());
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

QMap<QString, QString> attributesOf(const QString &tag)
{
    static const QRegularExpression attr(u"([a-zA-Z-]+)\\s*=\\s*\"([^\"]*)\""_s);
    QMap<QString, QString> out;
    for (auto it = attr.globalMatch(tag); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(1).toLower(), m.captured(2));
    }
    return out;
}

// A screenshot still to be taken: a light, dashed frame of the view's size
// with what it will show and the file it will come from.
QImage placeholder(QSizeF size, const QString &caption, const QString &src)
{
    constexpr int scale = 3; // sharp enough for print
    QImage img((size * scale).toSize(), QImage::Format_RGB32);
    img.fill(QColor(246, 248, 251));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QRectF r(QPointF(0, 0), size);
    QPen frame(QColor(150, 168, 195), 1.2, Qt::DashLine);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
    // A window outline as a pictogram above the caption.
    const QRectF icon(r.center().x() - 22, r.center().y() - 46, 44, 30);
    p.setPen(QPen(QColor(150, 168, 195), 1.5));
    p.drawRoundedRect(icon, 3, 3);
    p.drawLine(QPointF(icon.left(), icon.top() + 7), QPointF(icon.right(), icon.top() + 7));

    QFont font(HelpBook::fontFamily());
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(70, 86, 110));
    const QRectF text(r.left() + 16, r.center().y() - 8, r.width() - 32, 24);
    p.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, caption);
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(130, 140, 155));
    p.drawText(text.translated(0, 24), Qt::AlignCenter, u"截图待补充：%1"_s.arg(src));
    return img;
}

// A block or table that must start a new page to keep itself together.
struct Break
{
    double top;
    QTextBlock block;        // either this
    QTextFrame *frame = nullptr; // or this
};

// Heading lines and blocks that introduce what follows (ending in a colon)
// belong on the page of what they introduce.
bool leadsIn(const QTextBlock &b)
{
    const QString text = b.text().trimmed();
    return b.blockFormat().headingLevel() > 0 || text.endsWith(u'：');
}

// A paragraph holding nothing but a screenshot.
bool isFigure(const QTextBlock &b)
{
    return b.text() == QString(QChar::ObjectReplacementCharacter);
}

double firstLineTop(QAbstractTextDocumentLayout *layout, const QTextBlock &b)
{
    const QRectF r = layout->blockBoundingRect(b);
    const QTextLayout *lines = b.layout();
    return lines && lines->lineCount() > 0 ? r.top() + lines->lineAt(0).y() : r.top();
}

bool breaksFreely(const QTextBlock &b)
{
    return b.blockFormat().pageBreakPolicy() == QTextFormat::PageBreak_Auto;
}

// The earliest place where the layout separates what a reader wants to see
// in one piece: a heading from the text under it, a screenshot from its
// caption, or a short table (a result table, a calculation memo, a note)
// running over a page break.
std::optional<Break> firstBadBreak(QTextDocument &doc)
{
    doc.pageCount(); // finishes the layout, which is otherwise done lazily
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const double pageHeight = doc.pageSize().height();
    // A line pushed to the next page starts on its top edge, give or take
    // the rounding of the layout.
    const auto pageOf = [&](double y) { return int(y / pageHeight + 1e-3); };
    std::optional<Break> found;
    const auto consider = [&](Break b) {
        if (!found || b.top < found->top)
            found = std::move(b);
    };
    // Moves the lines that introduce an item along with it.
    const auto withLeadIn = [&](QTextBlock before, Break item) {
        QTextBlock start;
        for (int i = 0; i < 2 && before.isValid(); before = before.previous()) {
            if (before.text().trimmed().isEmpty())
                continue;
            if (!leadsIn(before))
                break;
            start = before;
            ++i;
        }
        if (start.isValid() && breaksFreely(start))
            consider({layout->blockBoundingRect(start).top(), start});
        else
            consider(std::move(item));
    };

    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlock next = b.next();
        if (!next.isValid() || doc.frameAt(b.position()) != doc.rootFrame() || !breaksFreely(b))
            continue;
        const bool heading = b.blockFormat().headingLevel() >= 2;
        if (!heading && !isFigure(b))
            continue;
        const double top = firstLineTop(layout, b);
        if (pageOf(top) == pageOf(firstLineTop(layout, next)))
            continue;
        if (heading)
            consider({top, b});
        else
            withLeadIn(b.previous(), {top, b});
    }
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        const QRectF r = layout->frameBoundingRect(frame);
        if (pageOf(r.top()) == pageOf(r.bottom() - 1) || r.height() > pageHeight * 0.5
            || frame->frameFormat().pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            continue;
        // The block holding the table's start is the paragraph before it.
        withLeadIn(doc.findBlock(frame->firstPosition() - 1), {r.top(), {}, frame});
    }
    return found;
}

void keepTogether(QTextDocument &doc)
{
    // Each fix moves the rest of the document, so fix the earliest and look
    // again; every pass turns one more break on, so this ends.
    while (const std::optional<Break> b = firstBadBreak(doc)) {
        if (b->frame) {
            QTextFrameFormat f = b->frame->frameFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            b->frame->setFrameFormat(f);
        } else {
            QTextBlockFormat f = b->block.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(b->block).setBlockFormat(f);
        }
        // A format change relays out only part of the document and leaves
        // stale positions behind it; lay out everything again.
        doc.markContentsDirty(0, doc.characterCount());
    }
}

// Chapters start on a new page, except the first, which starts the body.
void noBreakAtStart(QTextDocument &doc)
{
    QTextBlock first = doc.begin();
    while (first.isValid() && first.text().trimmed().isEmpty())
        first = first.next();
    if (!first.isValid())
        return;
    QTextBlockFormat f = first.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    QTextCursor(first).setBlockFormat(f);
}

// A screenshot with a thin grey edge, so that the white of a dialog does not
// run into the white of the page.
QImage framed(const QImage &shot)
{
    constexpr int edge = 2;
    QImage out(shot.size() + QSize(2 * edge, 2 * edge), QImage::Format_RGB32);
    out.fill(QColor(196, 204, 214));
    QPainter p(&out);
    p.drawImage(edge, edge, shot);
    return out;
}

} // namespace

HelpBook::HelpBook(QString root) : m_root(std::move(root)) {}

QString HelpBook::fontFamily()
{
    return u"Noto Sans CJK SC"_s;
}

bool HelpBook::load(const QString &fileName, QString *error)
{
    m_missing.clear();
    m_images.clear();
    if (!readText(m_root + u"/src/style.css"_s, &m_styleSheet, error)
        || !readText(m_root + u"/src/"_s + fileName, &m_html, error))
        return false;

    LawFigures figures;
    QString why;
    if (!figures.expand(m_html, &why)) {
        *error = fileName + u": "_s + why;
        return false;
    }
    static const QRegularExpression title(u"<title>([^<]*)</title>"_s);
    static const QRegularExpression subtitle(u"<meta\\s+name=\"subtitle\"\\s+content=\"([^\"]*)\""_s);
    m_title = title.match(m_html).captured(1).trimmed();
    m_subtitle = subtitle.match(m_html).captured(1).trimmed();
    if (m_title.isEmpty()) {
        *error = fileName + u": the document has no <title>"_s;
        return false;
    }
    if (!prepareImages(error)) {
        error->prepend(fileName + u": "_s);
        return false;
    }
    return true;
}

bool HelpBook::prepareImages(QString *error)
{
    static const QRegularExpression img(u"<img\\b[^>]*>"_s);
    const double maxWidth = kBodyWidthMm * kCssPixelsPerMm;
    const double maxHeight = kBodyHeightMm * kCssPixelsPerMm * 0.62;
    QString out;
    qsizetype done = 0;
    for (auto it = img.globalMatch(m_html); it.hasNext();) {
        const auto m = it.next();
        const auto attrs = attributesOf(m.captured());
        const QString src = attrs.value(u"src"_s);
        if (src.isEmpty() || src.contains(u"..") || QFileInfo(src).isAbsolute()) {
            *error = u"image without a usable src: %1"_s.arg(m.captured());
            return false;
        }
        const QString path = m_root + u'/' + src;
        QImage image(path);
        if (image.isNull() && QFileInfo::exists(path)) {
            // A damaged screenshot must not pass for one still to be taken.
            *error = u"cannot read the image %1"_s.arg(src);
            return false;
        }
        if (!image.isNull())
            image = framed(image);
        QSizeF natural = image.size();
        if (image.isNull()) {
            natural = QSizeF(attrs.value(u"width"_s).toDouble(), attrs.value(u"height"_s).toDouble());
            if (natural.isEmpty())
                natural = QSizeF(800, 500);
            m_missing.append(src);
        }
        // Screenshots are reduced a little so text in them stays the size of
        // the body text; wide ones fit the text column, tall ones about two
        // thirds of a page.
        const double scale = std::min({0.8, maxWidth / natural.width(), maxHeight / natural.height()});
        const QSizeF shown = natural * scale;
        if (image.isNull())
            image = placeholder(shown, attrs.value(u"alt"_s), src);
        m_images.insert(src, image);
        out += QStringView(m_html).mid(done, m.capturedStart() - done);
        out += u"<img src=\"%1\" width=\"%2\" height=\"%3\">"_s.arg(src)
                   .arg(std::lround(shown.width()))
                   .arg(std::lround(shown.height()));
        done = m.capturedEnd();
    }
    out += QStringView(m_html).mid(done);
    m_html = std::move(out);
    return true;
}

void HelpBook::setUp(QTextDocument &doc, const QString &html) const
{
    // Laid out in CSS pixels, the unit of every length in the sources, with
    // the fonts' exact advances; painting scales the pages to the printer.
    doc.setUseDesignMetrics(true);
    QFont font(fontFamily());
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(m_styleSheet);
    doc.setDocumentMargin(0);
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    doc.setHtml(html);
    doc.setPageSize(QSizeF(kBodyWidthMm, kBodyHeightMm) * kCssPixelsPerMm);
    noBreakAtStart(doc);
    keepTogether(doc);
}

QList<HelpBook::Heading> HelpBook::headings(const QTextDocument &body, int firstPage) const
{
    QList<Heading> out;
    const double pageHeight = body.pageSize().height();
    for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 2)
            continue;
        const QRectF r = body.documentLayout()->blockBoundingRect(b);
        const int page = int((r.top() + r.height() / 2) / pageHeight);
        out.append({level, b.text().trimmed(), firstPage + page});
    }
    return out;
}

QString HelpBook::contentsHtml(const QList<Heading> &entries) const
{
    QString html = u"<p class=\"contents-title\">目　录</p>\n"
                   u"<table class=\"contents\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n"_s;
    for (const Heading &h : entries) {
        const QString cls = h.level == 1 ? u"toc1"_s : u"toc2"_s;
        html += u"<tr><td class=\"%1\">%2</td><td class=\"%1\" align=\"right\" width=\"40\">%3</td></tr>\n"_s
                    .arg(cls, h.text.toHtmlEscaped(), QString::number(h.page));
    }
    html += u"</table>\n"_s;
    return html;
}

void HelpBook::paintTitlePage(QPainter &p, const QPdfWriter &writer) const
{
    const double u = deviceUnitsPerMm();
    const double w = kPageWidth * u;
    const double bandHeight = 118 * u;

    QLinearGradient band(0, 0, w, bandHeight);
    band.setColorAt(0, QColor(0, 88, 178));
    band.setColorAt(1, QColor(0, 150, 230));
    p.fillRect(QRectF(0, 0, w, bandHeight), band);
    // Quiet rings in the band's corner.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(0, 0, w, bandHeight));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 40 - i * 7), 0.8 * u));
        const double radius = (38 + i * 22) * u;
        p.drawEllipse(QPointF(w - 28 * u, 30 * u), radius, radius);
    }
    p.restore();

    QFont font(fontFamily());
    font.setPointSizeF(15);
    p.setFont(font);
    p.setPen(QColor(225, 238, 252));
    p.drawText(QPointF(kMarginSide * u, 44 * u), kProduct);

    font.setPointSizeF(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QPointF(kMarginSide * u, 84 * u), m_title);

    font.setPointSizeF(14);
    font.setBold(false);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(kMarginSide * u, 136 * u, kBodyWidthMm * u, 40 * u), Qt::TextWordWrap, m_subtitle);

    p.setPen(QPen(kAccent, 0.6 * u));
    p.drawLine(QPointF(kMarginSide * u, 262 * u), QPointF((kPageWidth - kMarginSide) * u, 262 * u));
    font.setPointSizeF(9.5);
    p.setFont(font);
    p.setPen(kMuted);
    p.drawText(QPointF(kMarginSide * u, 270 * u), kProduct + u" "_s + QStringLiteral(VARO_VERSION));
    const QString note = u"适用于工资薪金、全年一次性奖金与企业年金的个人所得税代扣代缴"_s;
    const double noteWidth = QFontMetricsF(font, &writer).horizontalAdvance(note);
    p.drawText(QPointF((kPageWidth - kMarginSide) * u - noteWidth, 270 * u), note);
}

void HelpBook::paintDocumentPage(QPainter &p, const QPdfWriter &writer, const QTextDocument &doc,
                                 int page, int number, int total) const
{
    const double u = deviceUnitsPerMm();
    const double bodyHeight = doc.pageSize().height();
    const QRectF clip(0, page * bodyHeight, doc.pageSize().width(), bodyHeight);

    p.save();
    p.translate(kMarginSide * u, kMarginTop * u);
    p.scale(u / kCssPixelsPerMm, u / kCssPixelsPerMm);
    p.translate(0, -page * bodyHeight);
    p.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, kInk);
    doc.documentLayout()->draw(&p, ctx);
    p.restore();

    // Running header: product on the left, document on the right, a hairline.
    QFont font(fontFamily());
    font.setPointSizeF(8);
    p.setFont(font);
    p.setPen(kMuted);
    const double left = kMarginSide * u, right = (kPageWidth - kMarginSide) * u;
    p.drawText(QPointF(left, (kHeaderLine - 2) * u), kProduct);
    const double titleWidth = QFontMetricsF(font, &writer).horizontalAdvance(m_title);
    p.drawText(QPointF(right - titleWidth, (kHeaderLine - 2) * u), m_title);
    p.setPen(QPen(QColor(200, 208, 218), 0.25 * u));
    p.drawLine(QPointF(left, kHeaderLine * u), QPointF(right, kHeaderLine * u));

    const QString footer = u"第 %1 页 / 共 %2 页"_s.arg(number).arg(total);
    p.setPen(kMuted);
    const double footerWidth = QFontMetricsF(font, &writer).horizontalAdvance(footer);
    p.drawText(QPointF((kPageWidth * u - footerWidth) / 2, kFooterBase * u), footer);
}

bool HelpBook::writePdf(const QString &path, int *pages, QString *error) const
{
    QPdfWriter writer(path);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(m_title);
    writer.setCreator(kProduct);

    QTextDocument body;
    setUp(body, m_html);

    // The contents come after the title page and before the body, so the
    // body's page numbers depend on how long the contents are: settle that
    // first (it converges in a step or two).
    QTextDocument contents;
    int contentsPages = 1;
    QList<Heading> entries;
    for (int round = 0; round < 4; ++round) {
        entries = headings(body, 2 + contentsPages);
        setUp(contents, contentsHtml(entries));
        if (contents.pageCount() == contentsPages)
            break;
        contentsPages = contents.pageCount();
    }
    const int total = 1 + contentsPages + body.pageCount();

    QPainter p;
    if (!p.begin(&writer)) {
        *error = u"cannot write %1"_s.arg(path);
        return false;
    }
    paintTitlePage(p, writer);
    int number = 1;
    for (int i = 0; i < contentsPages; ++i) {
        writer.newPage();
        paintDocumentPage(p, writer, contents, i, ++number, total);
    }
    for (int i = 0; i < body.pageCount(); ++i) {
        writer.newPage();
        paintDocumentPage(p, writer, body, i, ++number, total);
    }
    if (!p.end()) {
        *error = u"cannot finish %1"_s.arg(path);
        return false;
    }
    *pages = total;
    return true;
}
