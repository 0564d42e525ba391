#pragma once
// The one way the pages ask or tell the user something in a modal box or a
// file dialog. Tests replace the handlers to read what the user would be told
// and to answer without blocking.

#include <QMessageBox>
#include <QString>
#include <functional>

class QUrl;
class QWidget;

namespace UserPrompt {

struct Message
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

struct FileRequest
{
    bool save = false; // a save dialog, else an open dialog
    QString caption;
    QString directory;
    QString filter;
};

using MessageHandler = std::function<QMessageBox::StandardButton(QWidget *parent, const Message &)>;
using FileHandler = std::function<QString(QWidget *parent, const FileRequest &)>;
using UrlHandler = std::function<bool(const QUrl &)>;

// Shows the box (kept on top) and returns the button pressed.
QMessageBox::StandardButton show(QWidget *parent, const Message &message);
// Information box with one OK button.
void inform(QWidget *parent, const QString &title, const QString &text, const QString &informative = {});
// Warning box with one OK button.
void warn(QWidget *parent, const QString &title, const QString &text, const QString &informative = {});
// Returns the chosen path, empty when cancelled.
QString chooseFile(QWidget *parent, const FileRequest &request);

// Opens a file or link with the desktop's default handler; false if none could.
bool openUrl(const QUrl &url);

// Replace the handlers (tests); an empty function restores the real dialogs.
void setMessageHandler(MessageHandler handler);
void setFileHandler(FileHandler handler);
void setUrlHandler(UrlHandler handler);

} // namespace UserPrompt
