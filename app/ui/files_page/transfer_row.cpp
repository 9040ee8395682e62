/*
 * Shows one running transfer as a label, a thin bar and a line of byte counts with the rate. A
 * transfer begins with start, which clears the old rate and restarts the clock; setProgress then
 * feeds both the bar and the rate from the same byte count, while setLabel can change the text at
 * any stage. The close button only emits cancelRequested, so stopping the transfer is up to
 * whoever is connected.
 */
#include "ui/files_page/transfer_row.h"

#include "ui/appearance/app_theme.h"
#include "ui/common/app_icons.h"
#include "ui/common/thin_progress_bar.h"
#include "ui/files_page/file_listing.h"
#include "ui/files_page/files_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace mirun::ui {

namespace {
// The bar's resolution: byte counts beyond int are scaled to this range.
constexpr int barSteps = 10000;
} // namespace

// The child widgets are created without a parent; adding them to the layouts installed on this
// widget gives them one, and with it their owner.
TransferRow::TransferRow(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_bar(thinProgressBar(6))
    , m_progress(new QLabel)
    , m_cancel(new QToolButton)
{
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("transferRow"));
    m_label->setObjectName(QStringLiteral("transferLabel"));
    // File names appear in this label, so plain text keeps a name such as "<b>x</b>" from being
    // read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(theme.listTitleFont());
    // Lets the label shrink below the width of its text; otherwise a long file name would force
    // the whole page wider.
    m_label->setMinimumWidth(1);
    m_bar->setObjectName(QStringLiteral("transferProgress"));
    m_progress->setObjectName(QStringLiteral("transferBytes"));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->setFont(theme.listSubtitleFont());
    m_progress->setMinimumWidth(1);
    m_progress->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgba(theme.palette.mutedText).name()));

    m_cancel->setObjectName(QStringLiteral("cancelTransfer"));
    m_cancel->setToolTip(FilesTexts::cancelTransfer);
    m_cancel->setAccessibleName(FilesTexts::cancelTransfer);
    m_cancel->setIcon(appIcon(AppIcon::close, QColor::fromRgba(theme.palette.text)));
    m_cancel->setIconSize(QSize(22, 22));
    m_cancel->setFixedSize(44, 44);
    m_cancel->setAutoRaise(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; }"
                       "QToolButton:hover { background: %1; }")
            .arg(QColor::fromRgba(theme.scheme.surfaceContainerHighest).name()));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(8);
    texts->addWidget(m_label);
    texts->addWidget(m_bar);
    texts->addWidget(m_progress);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);

    connect(m_cancel, &QToolButton::clicked, this, &TransferRow::cancelRequested);
}

void TransferRow::start(const QString& label)
{
    // The reset and the clock come before setProgress, which takes the first sample: 0 bytes at
    // about 0 ms, the base of the first average.
    m_rate.reset();
    m_clock.start();
    setLabel(label);
    setProgress(0, 0);
}

void TransferRow::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setToolTip(label);
}

void TransferRow::setProgress(qint64 done, qint64 total)
{
    if (total >= 1) {
        // One byte of four gives 0.25 and a bar value of 2500 out of 10000. The clamp keeps the
        // bar full if done exceeds total, as when a file grows during the transfer.
        const double fraction = std::clamp(double(done) / double(total), 0.0, 1.0);
        m_bar->setRange(0, barSteps);
        m_bar->setValue(int(fraction * barSteps));
    } else {
        // Qt draws a busy indicator for an empty range.
        m_bar->setRange(0, 0);
    }
    // Before start the clock is invalid and its elapsed time has no meaning, so 0 is used instead.
    m_rate.sample(m_clock.isValid() ? m_clock.elapsed() : 0, done);
    QString text = fileSize(done) + QStringLiteral(" / ") + fileSize(total);
    const QString rate = transferRateText(m_rate.bytesPerSecond(), done, total);
    // The separator is added only together with a rate, so the line does not end in a stray dot
    // while the speed is still unknown.
    if (!rate.isEmpty())
        text += QStringLiteral(" · ") + rate;
    m_progress->setText(text);
}

QString TransferRow::label() const
{
    return m_label->text();
}

QString TransferRow::progressText() const
{
    return m_progress->text();
}

void TransferRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(appTheme().scheme.surfaceContainerLow));
}

} // namespace mirun::ui
