#pragma once

// The "Trusted hosts" page: the servers whose host-key fingerprints the user accepted, read
// afresh from the trust store whenever the page is built, with a way to forget one.

#include "core/trust/trusted_hosts.h"
#include "ui/settings/settings_body.h"

#include <QCoro/QCoroTask>

class QLabel;
class QVBoxLayout;

namespace mirun::ui {

class Spinner;

class TrustedHostsPage : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString readFailedText =
        QStringLiteral("Could not read device trust storage.");
    static inline const QString emptyText =
        QStringLiteral("Accepted server fingerprints will appear here.");
    static inline const QString forgetText = QStringLiteral("Forget fingerprint");
    static inline const QString forgetFailedMessage =
        QStringLiteral("Could not forget the fingerprint.");

    enum class State { reading, failed, shown };

    explicit TrustedHostsPage(QWidget* parent = nullptr);

    State state() const { return m_state; }
    // The row titles shown now, in order.
    QStringList titles() const;
    QList<QWidget*> rows() const { return m_rows; }
    Spinner* spinner() const { return m_spinner; }
    QLabel* notice() const { return m_notice; }

    // The list elements of a trust id joined by " · " ("host · 22").
    static QString titleFor(const QString& trustId);

    QCoro::Task<> forget(mirun::TrustedHost entry);

protected:
    void rebuild() override;

private:
    QCoro::Task<> read();
    void show(const QList<mirun::TrustedHost>& entries);
    QWidget* row(const mirun::TrustedHost& entry);

    State m_state = State::reading;
    quint64 m_generation = 0;
    bool m_everShown = false;
    Spinner* m_spinner;
    QLabel* m_notice;
    QVBoxLayout* m_list;
    QList<QWidget*> m_rows;
    QStringList m_titles;
};

} // namespace mirun::ui
