#pragma once

// The "Diagnostics" page: this run's connection events as the Workspace keeps them, newest
// first, in one selectable block of monospace text.

#include "ui/settings/settings_body.h"

class QLabel;

namespace mirun::ui {

class DiagnosticsPage : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString emptyText = QStringLiteral("No connection events this launch.");

    explicit DiagnosticsPage(QWidget* parent = nullptr);

    QLabel* log() const { return m_log; }

protected:
    void rebuild() override;

private:
    QLabel* m_log;
};

} // namespace mirun::ui
