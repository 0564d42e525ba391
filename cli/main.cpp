// varo-batch: a payroll workbook in, the result workbook out, no window.

#include "batchcommand.h"
#include "batchoptions.h"
#include "version.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes the text as UTF-8 bytes and flushes at once, so each progress redraw and message appears
// immediately and in call order.
void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// A one-line bar on standard error, redrawn only when what it shows changes.
class ProgressBar
{
public:
    void show(const QString &step, double done)
    {
        // Clamped so that out-of-range progress draws an empty or full bar; done 0.456 gives
        // percent 45.
        const int percent = std::clamp(int(done * 100), 0, 100);
        // Repeated reports within the same step and whole percent write nothing.
        if (step == m_step && percent == m_percent)
            return;
        m_step = step;
        m_percent = percent;
        constexpr int width = 30;
        // Integer division: at 45 percent, 45 * 30 / 100 fills 13 cells and leaves 17 dashes.
        const int filled = percent * width / 100;
        // The leading carriage return moves back to the start of the line, so each draw overwrites
        // the previous one.
        print(stderr, u"\r%1 [%2%3] %4%"_s.arg(label(step))
                          .arg(QString(filled, u'#'), QString(width - filled, u'-'))
                          .arg(percent, 3));
    }
    void clear()
    {
        // An empty m_step means nothing was drawn, so there is no line to erase; otherwise the
        // line is erased so later messages start clean.
        if (!m_step.isEmpty())
            print(stderr, u"\r\x1b[K"_s);
    }

private:
    static QString label(const QString &step)
    {
        if (step == u"read"_s)
            return u"读取"_s;
        if (step == u"import"_s)
            return u"导入"_s;
        if (step == u"calculate"_s)
            return u"计算"_s;
        // Any step other than the three named ones gets the write label.
        return u"写出"_s;
    }

    QString m_step;
    // -1 matches no clamped percent, so the first show always draws.
    int m_percent = -1;
};

int fail(const QString &message)
{
    print(stderr, u"varo-batch: "_s + message + u'\n');
    // Every failure reported through here returns ExitNotWritten as the exit status.
    return ExitNotWritten;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"varo-batch"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(VARO_VERSION));

    BatchOptions options;
    QString message;
    switch (BatchOptions::parse(QCoreApplication::arguments(), &options, &message)) {
    case BatchOptions::Parse::Help:
        print(stdout, BatchOptions::helpText());
        return 0;
    case BatchOptions::Parse::Version:
        print(stdout, u"varo-batch %1\n"_s.arg(QStringLiteral(VARO_VERSION)));
        return 0;
    case BatchOptions::Parse::Error:
        return fail(message);
    case BatchOptions::Parse::Run:
        break;
    }

    BatchCommand command(options);
    ProgressBar bar;
    // The bar is drawn only when not quiet and standard error is a terminal, so redirected output
    // gets no redraw sequences.
    if (!options.quiet && isatty(STDERR_FILENO))
        command.setProgress([&](const QString &step, double done) { bar.show(step, done); });
    bool written = false;
    try {
        written = command.run();
    } catch (const std::bad_alloc &) {
        // The bar line is erased before each message so the error does not continue the partial
        // bar.
        bar.clear();
        return fail(u"内存不足，输出文件没有写出。"_s);
    } catch (const std::exception &e) {
        bar.clear();
        return fail(u"意外错误（%1），输出文件没有写出。"_s.arg(QString::fromLocal8Bit(e.what())));
    }
    bar.clear();
    if (!written)
        return fail(command.errorMessage());
    if (!command.warning().isEmpty())
        print(stderr, u"varo-batch: "_s + command.warning() + u'\n');
    // JSON is printed even with quiet set; quiet only suppresses the text summary.
    if (options.json)
        print(stdout, QString::fromUtf8(command.summary().toJson()));
    else if (!options.quiet)
        print(stdout, command.summary().toText());
    return ExitWritten;
}
