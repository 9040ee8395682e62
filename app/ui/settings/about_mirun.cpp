/*
 * Builds the about section and the licence pages reached from it. The licences row calls
 * openLicenses(), which hands a new LicensesPage to the settings route; that page makes one row
 * per registry entry, and tapping a row pushes a page with that entry's text. Each step passes its
 * own widget as the context from which navigation starts.
 */
#include "ui/settings/about_mirun.h"

#include "ui/appearance/app_theme.h"
#include "ui/brand_art/brand_art.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/license_registry.h"
#include "ui/common/navigator.h"
#include "ui/common/panel_rows.h"
#include "ui/settings/brand_panel.h"
#include "ui/settings/settings_route.h"
#include "ui/settings/settings_rows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mirun::ui {
namespace {

const QString applicationName = QStringLiteral("Mirun");
const QString versionTitle = QStringLiteral("Version");
const QString developerTitle = QStringLiteral("Developed by");

SettingRow* valueRow(const QString& title, const QString& value, const QString& name)
{
    auto* row = new SettingRow(title);
    row->setObjectName(name);
    row->setTrailing(new Value(value));
    return row;
}

// Plain text format keeps characters such as < from being read as markup. The label has no parent
// yet, so the caller must add it to a layout.
QLabel* centredText(const QString& text, const QFont& font, QRgb colour)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

// One package's licence text, on a page of its own: long texts scroll in a read-only view.
void openLicenseText(QWidget* context, const LicenseEntry& entry)
{
    // Looked up before anything is built, so that without a navigator no page is created that
    // nobody would own.
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        return;
    AppBarPage* page = opaquePage(entry.package);
    page->setObjectName(QStringLiteral("licenseTextPage"));
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("licenseText"));
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setFont(AppTheme::monoFont(13));
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text comes from a callable that runs only now, when the page is opened, not while the
    // list is built. An entry without one gives an empty view, since calling an empty
    // std::function would throw.
    text->setPlainText(entry.text ? entry.text() : QString());
    text->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; padding: 8px 16px; }"));
    // The stretch gives the view the spare height, and it scrolls its own content within that.
    page->body()->addWidget(text, 1);
    navigator->push(page);
}

} // namespace

AboutMirun::AboutMirun(QWidget* parent)
    : QWidget(parent)
    , m_panel(new BrandPanel)
{
    setObjectName(QStringLiteral("aboutMirun"));
    m_licenses = new LinkRow(licensesTitle, AppIcon::description, [this] { openLicenses(this); });
    m_licenses->setObjectName(QStringLiteral("licensesRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_panel);
    column->addWidget(new PanelRows(
        {valueRow(versionTitle, version, QStringLiteral("versionRow")),
         valueRow(developerTitle, developer, QStringLiteral("developerRow")), m_licenses}));
    column->addStretch(1);
}

LicensesPage::LicensesPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("licensesPage"));
    const AppTheme& theme = appTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    auto* icon = new BrandArt(BrandPart::symbol, iconWidth, applicationName);
    icon->setObjectName(QStringLiteral("licensesIcon"));
    auto* iconBox = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(iconMargin, iconMargin, iconMargin, iconMargin);
    iconLayout->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(iconBox);
    column->addWidget(
        centredText(applicationName, AppTheme::uiFont(22, QFont::Bold), theme.palette.text));
    // The same constant fills the version row of AboutMirun, so both places show one value.
    column->addWidget(
        centredText(AboutMirun::version, AppTheme::uiFont(15), theme.palette.mutedText));
    column->addSpacing(20);

    QList<QWidget*> rows;
    for (const LicenseEntry& entry : LicenseRegistry::entries()) {
        // The entry is captured by value, because the tap comes long after the loop and its
        // reference have ended.
        auto* row = new LinkRow(entry.package, AppIcon::description,
                                [this, entry] { openLicenseText(this, entry); });
        // Every row gets the same object name, so a lookup by name must use findChildren to reach
        // them all.
        row->setObjectName(QStringLiteral("licenseRow"));
        rows.append(row);
    }
    column->addWidget(new PanelRows(rows));
    column->addStretch(1);
}

void openLicenses(QWidget* context)
{
    _page(context, AboutMirun::licensesTitle, new LicensesPage);
}

} // namespace mirun::ui
