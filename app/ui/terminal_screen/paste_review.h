#pragma once

// The question asked before a multi-line paste reaches the shell: where it goes, that line
// breaks run commands, and the exact (cleaned) text that would be sent.

#include "ui/common/modal_route.h"

#include <QCoro/QCoroTask>

#include <optional>

class QPlainTextEdit;

namespace mirun::ui {

class PasteReviewDialog : public ModalRoute {
    Q_OBJECT

public:
    static inline const QString titleText = QStringLiteral("Send multiline paste?");

    PasteReviewDialog(const QString& endpoint, const QString& text);

    QPushButton* actionButton() const { return m_action; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString pasteText() const;

protected:
    QWidget* initialFocus() const override;

private:
    QPlainTextEdit* m_text;
    QPushButton* m_cancel;
    QPushButton* m_action;
};

// True when "Send paste" was pressed, false for "Cancel", none when dismissed or when there is
// nowhere to ask.
QCoro::Task<std::optional<bool>> reviewPaste(QWidget* position, QString endpoint, QString text);

} // namespace mirun::ui
