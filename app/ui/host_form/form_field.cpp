/*
 * Adds a help line under a text field and lets an error take its place. setCaption() and
 * showError() both end in updateCaption(), which decides from the caption's text and the field's
 * error() whether the caption shows.
 */
#include "ui/host_form/form_field.h"

#include "ui/appearance/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

constexpr QRgb placeholderColour = 0xFF737A82;

} // namespace

FormField::FormField(const QString& label, AppIcon icon, QWidget* parent)
    : FormField(label, parent)
{
    input()->addAction(appIcon(icon, QColor::fromRgba(appTheme().palette.mutedText)),
                       QLineEdit::LeadingPosition);
}

FormField::FormField(const QString& label, QWidget* parent)
    : TextField(label, parent)
    , m_caption(new QLabel(this))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    // The caption can carry typed text, such as a user name from the address, so it must not be
    // read as markup.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setFont(AppTheme::uiFont(12));
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(appTheme().palette.mutedText));
    m_caption->setPalette(palette);
    m_caption->hide();
    layout()->addWidget(m_caption);

    // A placeholder can echo a real value (the user name from the address), so it stays well
    // apart from typed text.
    QPalette inputPalette = input()->palette();
    inputPalette.setColor(QPalette::PlaceholderText, QColor::fromRgba(placeholderColour));
    input()->setPalette(inputPalette);
}

void FormField::setCaption(const QString& caption)
{
    m_caption->setText(caption);
    updateCaption();
}

// isVisibleTo() ignores whether the window itself is shown, so this answers the same before the
// form appears. While an error is up the result is empty, though the text is kept.
QString FormField::caption() const
{
    return m_caption->isVisibleTo(this) ? m_caption->text() : QString();
}

QString FormField::hint() const
{
    return input()->placeholderText();
}

void FormField::showError(const QString& error)
{
    // updateCaption() reads error(), so the error has to be set first.
    setError(error);
    updateCaption();
}

void FormField::setReadOnly(bool readOnly)
{
    input()->setReadOnly(readOnly);
    // A locked field still shows its text, a little quieter than an editable one.
    QPalette palette = input()->palette();
    const QRgb colour = readOnly ? appTheme().palette.mutedText : appTheme().palette.text;
    palette.setColor(QPalette::Text, QColor::fromRgba(colour));
    input()->setPalette(palette);
}

void FormField::updateCaption()
{
    m_caption->setVisible(!m_caption->text().isEmpty() && error().isEmpty());
}

} // namespace mirun::ui
