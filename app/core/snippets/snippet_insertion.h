#pragma once

// Typing a snippet into a session. An insertion is made when the user picks a snippet for a
// session and remembers the session's generation; the values are asked for afterwards, and by
// then the shell may have dropped or been replaced by a reconnection. insert() only types into
// the very shell the user picked, as pasted text (bracketed when the shell asked for it) and
// without pressing Enter: the user reads the command and runs it.

#include "core/failure.h"

#include <QHash>
#include <QPointer>
#include <QString>

namespace mirun {

class SessionTab;
struct Snippet;

// There is no connected session to insert into.
class NoConnectedSession : public Failure {
public:
    static inline const QString text =
        QStringLiteral("Open a connected session to insert this snippet.");
    NoConnectedSession()
        : Failure(text)
    {}
};

// The session disconnected or reconnected after the snippet was picked.
class ShellDisconnected : public Failure {
public:
    static inline const QString text = QStringLiteral("This shell has disconnected.");
    ShellDisconnected()
        : Failure(text)
    {}
};

class SnippetInsertion {
public:
    // Remembers the tab's generation. Throws NoConnectedSession when there is no tab or it is
    // not online.
    explicit SnippetInsertion(SessionTab* tab);

    SessionTab* tab() const { return m_tab.data(); }
    // The tab is still there, online, and has not disconnected since.
    bool current() const;

    // Renders the snippet and hands the text to the terminal's paste. Throws ShellDisconnected
    // when the insertion is no longer current (before anything is rendered) and
    // SnippetFormatError when the command or a value cannot be rendered; either way nothing is
    // typed.
    void insert(const Snippet& snippet, const QHash<QString, QString>& values) const;

private:
    QPointer<SessionTab> m_tab;
    int m_generation = 0;
};

} // namespace mirun
