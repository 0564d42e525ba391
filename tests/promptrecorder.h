#pragma once
// Answers the message boxes a widget test raises and keeps what the user was
// told: each box gets the next queued answer, else yes to a question and OK
// to anything else.

#include "userprompt.h"

#include <QList>
#include <QStringList>

struct Prompts
{
    QList<UserPrompt::Message> shown;
    QList<QMessageBox::StandardButton> answers;

    Prompts()
    {
        UserPrompt::setMessageHandler([this](QWidget *, const UserPrompt::Message &m) {
            shown << m;
            if (!answers.isEmpty())
                return answers.takeFirst();
            return m.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    ~Prompts() { UserPrompt::setMessageHandler({}); }
    Prompts(const Prompts &) = delete;
    Prompts &operator=(const Prompts &) = delete;

    // The boxes' main texts.
    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : shown)
            out << m.text;
        return out;
    }
    // The same, each with "|" and the informative text.
    QStringList textsWithDetail() const
    {
        QStringList out;
        for (const auto &m : shown)
            out << m.text + u'|' + m.informativeText;
        return out;
    }
};
