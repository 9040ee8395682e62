#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace mirun {

// A saved command template; `command` may hold {{name}} parameters that are filled in and
// shell-quoted when the snippet is inserted. Immutable by convention: a change replaces the
// record by id.
struct Snippet {
    QString id{};
    QString name{};
    QString command{};

    // The distinct {{name}} parameters of the command, in the order of their first appearance.
    QStringList parameters() const;
    // The command with each parameter's value shell-quoted into it. Throws SnippetFormatError.
    QString render(const QHash<QString, QString>& values) const;

    // The snippet a new workspace starts with.
    static Snippet serviceLogs();

    // {"id","name","command"}, in that order.
    nlohmann::ordered_json json() const;
    // Every member is required and must be text; unknown members are ignored.
    // Throws DocumentError.
    static Snippet fromJson(const nlohmann::ordered_json& object);

    bool operator==(const Snippet& other) const = default;
};

} // namespace mirun
