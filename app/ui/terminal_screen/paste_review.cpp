/*
 * Asks the user to confirm a paste and hands the answer back to a coroutine. reviewPaste() finds a
 * host for the dialog, opens it and suspends until closed() delivers a result. The two buttons end
 * the dialog through finish() with a bool, and that type is how an answer is told apart from a
 * dismissal.
 */
#include "ui/terminal_screen/paste_review.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/navigator.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirun::ui {

namespace {

constexpr int maximumTextHeight = 260;

} // namespace

PasteReviewDialog::PasteReviewDialog(const QString& endpoint, const QString& text)
    : ModalRoute(titleText)
    , m_text(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("pasteReviewDialog"));
    const AppTheme& theme = appTheme();

    auto* intro =
        new QLabel(endpoint + QLatin1Char('\n') + QStringLiteral("Line breaks can run commands."));
    // The endpoint and the pasted text are outside input: never markup.
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    intro->setFont(AppTheme::uiFont(15));
    QPalette introPalette = intro->palette();
    introPalette.setColor(QPalette::WindowText, QColor::fromRgba(theme.palette.mutedText));
    intro->setPalette(introPalette);
    intro->setObjectName(QStringLiteral("pasteReviewIntro"));
    bodyLayout()->addWidget(intro);
    bodyLayout()->addSpacing(6);

    m_text->setObjectName(QStringLiteral("pasteReviewText"));
    m_text->setAccessibleName(QStringLiteral("Paste text"));
    m_text->setPlainText(text);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, each line of the text takes one row, which the height computed from the
    // line count below relies on.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(AppTheme::monoFont(13));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
            " padding: 8px; selection-background-color: %4; }")
            .arg(QColor::fromRgba(theme.palette.fieldFill).name(QColor::HexArgb),
                 QColor::fromRgba(theme.palette.text).name(QColor::HexArgb),
                 QColor::fromRgba(theme.palette.divider).name(QColor::HexArgb),
                 QColor::fromRgba(theme.palette.textSelection).name(QColor::HexArgb)));
    // Sized to the text up to a limit, after which the box scrolls. With a line height of 17, 3
    // lines give 51 + 28 = 79, while 14 lines would need 266 and are held at 260.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    const int lineHeight = QFontMetrics(m_text->font()).lineSpacing();
    m_text->setFixedHeight(std::min(maximumTextHeight, lines * lineHeight + 28));
    bodyLayout()->addWidget(m_text);
    bodyLayout()->addStretch(1);

    m_cancel = addAction(QStringLiteral("Cancel"), QStringLiteral("text"));
    m_action = addAction(QStringLiteral("Send paste"), QStringLiteral("filled"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_action, &QPushButton::clicked, this, [this] { finish(true); });
}

QString PasteReviewDialog::pasteText() const
{
    return m_text->toPlainText();
}

QWidget* PasteReviewDialog::initialFocus() const
{
    // A stray Enter must not run the pasted commands.
    return m_cancel;
}

// The strings are taken by value because the coroutine outlives the call: references could dangle
// once it suspends.
QCoro::Task<std::optional<bool>> reviewPaste(QWidget* position, QString endpoint, QString text)
{
    QWidget* host = position ? Navigator::hostFor(position) : nullptr;
    if (!host)
        co_return std::nullopt;
    auto* dialog = new PasteReviewDialog(endpoint, text);
    dialog->open(host);
    const std::any result = co_await dialog->closed();
    // The pointer form of any_cast yields null for an empty or differently typed result instead of
    // throwing, so closing without a button ends in nullopt below.
    if (const auto* answer = std::any_cast<bool>(&result))
        co_return *answer;
    co_return std::nullopt;
}

} // namespace mirun::ui
