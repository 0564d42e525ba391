#pragma once
// One help document on its way from its HTML source to an A4 PDF:
// load (figures from the tax engine filled in, screenshots sized, a framed
// placeholder for each screenshot not taken yet) → typeset (title page,
// table of contents, running header, page numbers) → write.
//
// A source is an HTML file in the subset QTextDocument understands, with a
// <title>, an optional <meta name="subtitle" content="…">, chapters as <h1>
// and sections as <h2> (both listed in the contents), and screenshots as
// <img src="images/NAME.png" alt="caption" width="W" height="H"> where W × H
// is the size of the view on screen, used until the screenshot exists.

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QPainter;
class QPdfWriter;
class QTextDocument;

class HelpBook
{
public:
    // root holds src/ (the sources and style.css) and images/.
    explicit HelpBook(QString root);

    // Reads src/<fileName> and prepares it for typesetting.
    bool load(const QString &fileName, QString *error);
    // The source after preparation: what is typeset, for checking and tests.
    const QString &html() const { return m_html; }
    const QString &title() const { return m_title; }
    // Screenshots that were drawn as placeholders.
    const QStringList &missingImages() const { return m_missing; }

    // Writes the PDF; *pages receives the page count.
    bool writePdf(const QString &path, int *pages, QString *error) const;

    // The face every page is set in; the build fails without it rather than
    // print empty boxes where the Chinese text belongs.
    static QString fontFamily();

private:
    struct Heading
    {
        int level;
        QString text;
        int page; // 1-based, counted over the whole file
    };

    bool prepareImages(QString *error);
    void setUp(QTextDocument &doc, const QString &html) const;
    QList<Heading> headings(const QTextDocument &body, int firstPage) const;
    QString contentsHtml(const QList<Heading> &entries) const;
    void paintTitlePage(QPainter &p, const QPdfWriter &writer) const;
    void paintDocumentPage(QPainter &p, const QPdfWriter &writer, const QTextDocument &doc, int page,
                           int number, int total) const;

    QString m_root;
    QString m_styleSheet;
    QString m_html;
    QString m_title;
    QString m_subtitle;
    QStringList m_missing;
    QMap<QString, QImage> m_images; // by the src of their <img>
};
