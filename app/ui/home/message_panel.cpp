/*
 * Fills a Panel with two wrapped labels, a title above a muted explanation, and gives the same
 * texts to accessibility tools. The texts are set once, at construction, and the labels themselves
 * hold them for the two getters.
 */
#include "ui/home/message_panel.h"

#include "ui/appearance/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace mirun::ui {

MessagePanel::MessagePanel(const QString& title, const QString& subtitle, QWidget* parent)
    : Panel(nullptr, parent)
    , m_title(new QLabel(title))
    , m_subtitle(new QLabel(subtitle))
{
    // A default name; the home lists set their own after construction to tell their panels apart.
    setObjectName(QStringLiteral("messagePanel"));
    const AppTheme& theme = appTheme();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(4);
    for (QLabel* label : {m_title, m_subtitle}) {
        // Plain text keeps QLabel from reading markup into a text that looks like HTML.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    m_title->setObjectName(QStringLiteral("messageTitle"));
    m_title->setFont(theme.listTitleFont());
    m_subtitle->setObjectName(QStringLiteral("messageSubtitle"));
    m_subtitle->setFont(theme.listSubtitleFont());
    QPalette muted = m_subtitle->palette();
    muted.setColor(QPalette::WindowText, QColor::fromRgba(theme.palette.mutedText));
    m_subtitle->setPalette(muted);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setChild(body);
}

QString MessagePanel::title() const
{
    return m_title->text();
}

QString MessagePanel::subtitle() const
{
    return m_subtitle->text();
}

} // namespace mirun::ui
