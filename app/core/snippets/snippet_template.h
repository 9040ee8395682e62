#pragma once

// The template syntax of a snippet's command: {{name}} marks a parameter, everything else is
// literal text that is copied unchanged. Rendering puts each value in as one POSIX shell word
// (shellQuote), so whatever the user types for a parameter reaches the command as a single
// argument and is never interpreted by the shell. The Snippet record offers these as
// parameters() and render(); the snippet screens and the insertion into a session use them.

#include "core/failure.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace mirun {

// A command that cannot be rendered, or a value that cannot go into it; the message is the
// sentence the user reads.
class SnippetFormatError : public Failure {
public:
    using Failure::Failure;

    static inline const QString badCommand =
        QStringLiteral("A snippet must be one editable command line.");
    static inline const QString badValue =
        QStringLiteral("Enter a single-line value for every parameter.");
};

namespace snippet_template {

// Two opening braces, a name (an ASCII letter or underscore, then ASCII letters, digits or
// underscores) and two closing braces, nothing else; group 1 is the name. Compiled once.
const QRegularExpression& placeholder();

// The distinct placeholder names of the command, in the order of their first appearance.
QStringList parameters(const QString& command);

// The command with every placeholder replaced by shellQuote(values[name]). Throws
// SnippetFormatError with badCommand when the command holds a control character or nothing
// but white space, and with badValue when a parameter has no value or a value holds a control
// character.
QString render(const QString& command, const QHash<QString, QString>& values);

} // namespace snippet_template
} // namespace mirun
