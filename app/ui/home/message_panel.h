#pragma once

#include "ui/common/panel.h"

class QLabel;

namespace mirun::ui {

// A panel with a title and a line of explanation: what the home screen shows in place of an
// empty list.
class MessagePanel : public Panel {
    Q_OBJECT

public:
    MessagePanel(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace mirun::ui
