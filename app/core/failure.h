#pragma once

#include <QString>

#include <exception>

namespace mirun {

// The one base of every failure kind. Failures propagate as exceptions (also through
// co_await); screens catch them where they turn them into a sentence for the user.
class Failure : public std::exception {
public:
    explicit Failure(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace mirun
