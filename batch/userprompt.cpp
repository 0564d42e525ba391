/*
 * Routes every modal box, file dialog and desktop open through three replaceable handlers held in
 * function-local statics. Each entry point calls its handler when one is set. Otherwise it falls
 * back to QMessageBox, QFileDialog or QDesktopServices, so setting an empty function restores the
 * real dialogs.
 */
#include "userprompt.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {

UserPrompt::MessageHandler &messageHandler()
{
    // A function-local static is built on first use, so a handler exists before any caller reads
    // or sets it.
    static UserPrompt::MessageHandler handler;
    return handler;
}

UserPrompt::FileHandler &fileHandler()
{
    static UserPrompt::FileHandler handler;
    return handler;
}

UserPrompt::UrlHandler &urlHandler()
{
    static UserPrompt::UrlHandler handler;
    return handler;
}

// On a free desktop the file is handed to xdg-open, which is started and
// forgotten: with no program for the file's type nothing happens and nobody
// says so. Ask the desktop's own table of handlers first; when it cannot be
// asked, let the desktop try.
bool desktopCanOpen(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // A query that runs past 5 seconds is killed, and the desktop is left to try; the same holds
    // for one that crashes.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit)
        return true;
    // xdg-mime prints the default handler's name. Empty output means no program is set, and
    // openUrl then returns false.
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

namespace UserPrompt {

QMessageBox::StandardButton show(QWidget *parent, const Message &message)
{
    if (messageHandler())
        return messageHandler()(parent, message);
    // The box is built locally so that the informative text, default button and stay-on-top flag
    // can be set before exec. Its int result is cast back to a standard button.
    QMessageBox box(message.icon, message.title, message.text, message.buttons, parent);
    box.setInformativeText(message.informativeText);
    if (message.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(message.defaultButton);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    return QMessageBox::StandardButton(box.exec());
}

void inform(QWidget *parent, const QString &title, const QString &text, const QString &informative)
{
    // Fills icon, title, text and informative text; the buttons stay at Ok with no default button.
    show(parent, {QMessageBox::Information, title, text, informative});
}

void warn(QWidget *parent, const QString &title, const QString &text, const QString &informative)
{
    show(parent, {QMessageBox::Warning, title, text, informative});
}

QString chooseFile(QWidget *parent, const FileRequest &request)
{
    if (fileHandler())
        return fileHandler()(parent, request);
    if (request.save)
        return QFileDialog::getSaveFileName(parent, request.caption, request.directory, request.filter);
    return QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter);
}

bool openUrl(const QUrl &url)
{
    if (urlHandler())
        return urlHandler()(url);
    // Only local files are checked first; other URLs go straight to QDesktopServices.
    if (url.isLocalFile() && !desktopCanOpen(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void setUrlHandler(UrlHandler handler)
{
    urlHandler() = std::move(handler);
}

void setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void setFileHandler(FileHandler handler)
{
    fileHandler() = std::move(handler);
}

} // namespace UserPrompt
